// The texts that label header fields in the header views, by number, and the names of the
// machines a PE header may name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn {

inline constexpr std::size_t header_label_count = 187;

// The label of field number `index` (a NUL-terminated text); the empty text for numbers
// without a label.
std::string_view header_label(std::size_t index);

// The name of a PE Machine value; "???" for values not in the table.
std::string_view machine_name(std::uint16_t machine);

}  // namespace vorn
