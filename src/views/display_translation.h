// How the views turn file bytes and UTF-16 units into screen characters: through the
// translation table of the current file state, or the code page of its UTF-16 entry
// (code_pages.h has the rest of the code-page layer).
#pragma once

#include <cstdint>

namespace vorn {

// The character shown for a byte: its table's display entry while the translation is on.
std::uint8_t display_char(std::uint8_t byte);
// A UTF-16 unit as a character of the current file state's code page ('?' where it has none).
std::uint8_t display_unit(std::uint16_t unit);

}  // namespace vorn
