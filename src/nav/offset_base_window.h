// The offset base window (Ctrl-F5): eight base values of the current file, one of which is
// added to every offset shown or typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

void offset_base_window();

// The value an edited slot text stands for: "*n" makes the cursor read as n, anything else is
// a hexadecimal number. Nothing when the text is not a number.
std::optional<std::int64_t> base_of_text(std::string_view text, std::uint64_t cursor);

}  // namespace vorn
