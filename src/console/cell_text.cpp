/*
 * Turns text into screen cells: bytes of the DOS code page map one cell each up to the first NUL,
 * while UTF-8 system text is decoded character by character. The UTF-8 conversions share one
 * walker that replaces unreadable characters, gives wide characters two cells and can stop early.
 */
#include "console/cell_text.h"

#include <climits>

#include "platform/console_backend.h"
#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"

namespace vorn {
namespace {

// Walks the characters of a system text as the cells show them, until `visit` says stop.
template <typename Visit>
void for_each_shown_character(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const Utf8Char read = read_utf8(text);
    // A length of 0 consumes the rest of the text, which ends the loop.
    const std::size_t used = read.length == 0 ? text.size() : read.length;
    const char32_t shown =
        read.code < 0 ? replacement_character : visible_character(static_cast<char32_t>(read.code));
    if (!visit(shown)) return;
    text.remove_prefix(used);
  }
}

}  // namespace

CellText cp866_cells(std::string_view text) {
  CellText cells;
  cells.reserve(text.size());
  for (const char byte : text) {
    if (byte == '\0') break;
    cells.push_back(cp866_to_unicode(static_cast<std::uint8_t>(byte)));
  }
  return cells;
}

CellText system_text_cells(std::string_view text, int max_cells) {
  CellText cells;
  for_each_shown_character(text, [&](char32_t shown) {
    const int width = character_cells(shown);
    // Stops before a character that would not fit whole; with 5 cells, a wide character starting
    // at cell 4 is left out.
    if (static_cast<int>(cells.size()) + width > max_cells) return false;
    cells.push_back(shown);
    // The tail fills the second cell, so the cell count matches the width that `system_text_width`
    // gives.
    if (width == 2) cells.push_back(wide_tail);
    return true;
  });
  return cells;
}

int system_text_width(std::string_view text) {
  int width = 0;
  for_each_shown_character(text, [&](char32_t shown) {
    width += character_cells(shown);
    return true;
  });
  return width;
}

}  // namespace vorn
