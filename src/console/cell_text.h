// Text as screen cells. Two kinds of text reach the screen: bytes (file contents through the
// display translation, the program's own CP866 texts, box drawing), which enter through the
// CP866 table, and text from the system (file and directory names, paths, the kernel release),
// which enters as its own UTF-8 text: a double-width character takes two cells, and invalid
// bytes and control characters show as U+FFFD, so nothing in a name acts on the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp866_unicode.h"

namespace vorn {

// One character a cell, the right halves of double-width characters included (wide_tail).
using CellText = std::u32string;

// The cell character of a CP866 byte.
inline char32_t cp866_cell(std::uint8_t byte) { return cp866_to_unicode(byte); }
// CP866 text, a cell a byte; a NUL byte ends it.
CellText cp866_cells(std::string_view text);
// System text (UTF-8) in at most `max_cells` cells; a character that would not fit whole
// ends it.
CellText system_text_cells(std::string_view text, int max_cells);
// The cells the whole of a system text takes.
int system_text_width(std::string_view text);

}  // namespace vorn
