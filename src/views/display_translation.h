// How the views turn file bytes and UTF-16 units into screen characters: through the
// translation table of the current file state, or the code page of its UTF-16 entry
// (code_pages.h has the rest of the code-page layer).
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

// The character shown for each byte: its table's display entry while the translation is on,
// else the byte itself. A view drawing a page takes it once and indexes it for every byte.
const std::array<std::uint8_t, 256>& display_bytes();
// Each UTF-16 unit as a character of the current file state's code page ('?' where it has
// none). Valid until the code page changes.
const std::array<std::uint8_t, 65536>& display_units();

// One byte, or one unit, through the tables above.
std::uint8_t display_char(std::uint8_t byte);
std::uint8_t display_unit(std::uint16_t unit);

}  // namespace vorn
