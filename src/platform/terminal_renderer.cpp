/*
 * Builds terminal output for a grid of screen cells by comparing it with front_, a copy of what
 * the terminal was last sent. Each frame sits between sync_begin and sync_end. Changed cells are
 * grouped into runs that bridge short unchanged gaps and are widened so double-width characters
 * stay whole; each run is then positioned, coloured and written as UTF-8, and the cursor comes
 * last. The terminal's attribute, cursor position, visibility and shape are tracked so that only
 * changes are sent, and invalidate forgets all of them.
 */
#include "platform/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"

namespace vorn {
namespace {

// Unchanged cells between two changed ones that are still rewritten: cheaper than a new
// cursor position.
constexpr int bridged_gap = 4;

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";

// Expects a non-negative value. Digits come out least significant first and are pushed in reverse,
// and the do-while makes zero give "0".
void append_number(std::string& out, int value) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) out.push_back(digits[--count]);
}

// The SGR colour offset of a PC colour: the PC order is blue, green, red; ANSI's is red,
// green, blue.
int ansi_colour(int pc_colour) { return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2); }

// Foreground is the low nibble and background the high one; values 8–15 use the bright ranges.
// Example: 0x1E gives foreground 90 + ansi_colour(6) = 93 and background 40 + ansi_colour(1) = 44,
// so ESC[0;93;44m.
void append_attribute(std::string& out, std::uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  out.append("\x1b[0;");
  append_number(out, (foreground < 8 ? 30 : 90) + ansi_colour(foreground & 7));
  out.push_back(';');
  append_number(out, (background < 8 ? 40 : 100) + ansi_colour(background & 7));
  out.push_back('m');
}

void append_position(std::string& out, int row, int column) {
  out.append("\x1b[");
  append_number(out, row + 1);
  out.push_back(';');
  append_number(out, column + 1);
  out.push_back('H');
}

}  // namespace

void TerminalRenderer::invalidate() {
  valid_ = false;
  current_attribute_ = -1;
  position_known_ = false;
  visible_ = -1;
  large_ = -1;
}

bool TerminalRenderer::needs_repaint(ConsoleSize size) const {
  return !valid_ || front_size_.columns != size.columns || front_size_.rows != size.rows;
}

void TerminalRenderer::render_frame(std::span<const ScreenCell> cells, ConsoleSize size, ConsoleSize visible,
                                    const TerminalCursor& cursor, std::string& out) {
  // `start` is where the frame's bytes begin and `body` is where they follow sync_begin, so
  // end_frame can take the whole frame back.
  const std::size_t start = out.size();
  out.append(sync_begin);
  const std::size_t body = out.size();
  const bool repaint = needs_repaint(size);
  if (repaint) {
    // front_ takes the new image whole, and repaint=true makes render_row_part send every cell
    // without comparing.
    out.append("\x1b[0m\x1b[2J");
    current_attribute_ = -1;
    front_.assign(cells.begin(), cells.end());
    front_size_ = size;
    valid_ = true;
  }
  const int rows = std::min(size.rows, visible.rows);
  const int columns = std::min(size.columns, visible.columns);
  for (int row = 0; row < rows; ++row) render_row_part(cells, row, 0, columns, columns, repaint, out);
  end_frame(start, body, cursor, out);
}

void TerminalRenderer::render_runs(std::span<const ScreenCell> cells, ConsoleSize size, ConsoleSize visible,
                                   std::span<const CellRun> runs, const TerminalCursor& cursor, std::string& out) {
  if (needs_repaint(size)) {
    render_frame(cells, size, visible, cursor, out);
    return;
  }
  const std::size_t start = out.size();
  out.append(sync_begin);
  const std::size_t body = out.size();
  const int rows = std::min(size.rows, visible.rows);
  const int columns = std::min(size.columns, visible.columns);
  for (const CellRun& run : runs) {
    // Runs outside the shown rows are dropped and columns are clamped. Example: column -2, count 5
    // on 80 columns gives [0, 3).
    if (run.row < 0 || run.row >= rows) continue;
    const int from = std::max(run.column, 0);
    const int to = std::min(run.column + std::max(run.count, 0), columns);
    if (from < to) render_row_part(cells, run.row, from, to, columns, false, out);
  }
  end_frame(start, body, cursor, out);
}

void TerminalRenderer::end_frame(std::size_t start, std::size_t body, const TerminalCursor& cursor, std::string& out) {
  // Drawing moves the terminal cursor, so its position must be sent again.
  if (out.size() != body) position_known_ = false;
  render_cursor(cursor, out);
  // With neither cells nor cursor sent, sync_begin is removed too, so an unchanged frame appends
  // nothing.
  if (out.size() == body) {
    out.resize(start);
  } else {
    out.append(sync_end);
  }
}

void TerminalRenderer::render_row_part(std::span<const ScreenCell> cells, int row, int from, int to, int columns,
                                       bool repaint, std::string& out) {
  // Rows are indexed with the stored image's width, which can exceed the shown `columns`.
  const auto offset = static_cast<std::size_t>(row) * static_cast<std::size_t>(front_size_.columns);
  const std::span<const ScreenCell> row_cells = cells.subspan(offset, static_cast<std::size_t>(front_size_.columns));
  ScreenCell* front_row = front_.data() + offset;
  int column = from;
  while (column < to) {
    if (!repaint && row_cells[static_cast<std::size_t>(column)] == front_row[column]) {
      ++column;
      continue;
    }
    // A run of changed cells, taking in short stretches of unchanged ones.
    int last = column;
    int probe = column + 1;
    // Takes the next changed cell into the run while at most bridged_gap unchanged cells lie
    // between. Example: a change at 10 and the next at 15 gives 15 - 10 = 5 ≤ 5, so cells 11–14
    // are rewritten; a next change at 16 starts a new run.
    while (probe < to && probe - last <= bridged_gap + 1) {
      if (repaint || row_cells[static_cast<std::size_t>(probe)] != front_row[probe]) last = probe;
      ++probe;
    }
    // A double-width character is drawn whole: a run never starts or ends between its halves,
    // in what is shown or in what replaces it.
    const auto tail_at = [&](int at) {
      return at >= 0 && at < columns &&
             (row_cells[static_cast<std::size_t>(at)].character == wide_tail || front_row[at].character == wide_tail);
    };
    // Both the new cells and front_ are checked, since either picture may hold a wide character
    // here. A run starting on a tail steps back to its head, and a tail just after the run joins
    // it.
    const int first = tail_at(column) && column > 0 ? column - 1 : column;
    if (tail_at(last + 1)) ++last;
    // Only shown columns are passed, so a wide character in the last shown column has no tail in
    // the span and cell_glyph draws it as a space.
    render_run(row_cells.first(static_cast<std::size_t>(columns)), row, first, last, out);
    // front_ takes every sent cell, bridged and widened ones included, so the next comparison
    // matches what the terminal shows.
    std::copy(row_cells.begin() + first, row_cells.begin() + last + 1, front_row + first);
    column = last + 1;
  }
}

void TerminalRenderer::render_run(std::span<const ScreenCell> row_cells, int row, int first, int last,
                                  std::string& out) {
  // One position serves the whole run; a tail is skipped because its head already moved the
  // terminal two cells.
  append_position(out, row, first);
  for (int column = first; column <= last; ++column) {
    const ScreenCell& cell = row_cells[static_cast<std::size_t>(column)];
    const char32_t glyph = cell_glyph(row_cells, static_cast<std::size_t>(column));
    if (glyph == wide_tail) continue;
    // current_attribute_ carries over between runs and frames; -1 forces the first cell to send
    // one.
    if (cell.attribute != current_attribute_) {
      append_attribute(out, cell.attribute);
      current_attribute_ = cell.attribute;
    }
    if (glyph < 0x80) out.push_back(static_cast<char>(glyph));
    else append_utf8(out, glyph);
  }
}

void TerminalRenderer::render_cursor(const TerminalCursor& cursor, std::string& out) {
  if (cursor.visible) {
    if (!position_known_ || cursor.row != row_ || cursor.column != column_) {
      append_position(out, cursor.row, cursor.column);
      row_ = cursor.row;
      column_ = cursor.column;
      position_known_ = true;
    }
    if (large_ != static_cast<int>(cursor.large)) {
      // Steady block or steady underline.
      if (linux_console_) out.append(cursor.large ? "\x1b[?6c" : "\x1b[?2c");
      else out.append(cursor.large ? "\x1b[2 q" : "\x1b[4 q");
      large_ = cursor.large;
    }
    // Hiding sends neither position nor shape, so any change to them is sent when the cursor is
    // next visible.
    if (visible_ != 1) out.append("\x1b[?25h");
    visible_ = 1;
  } else {
    if (visible_ != 0) out.append("\x1b[?25l");
    visible_ = 0;
  }
}

}  // namespace vorn
