// The rows of the Text view: how a row is built from the bytes at an offset (broken at the
// line feed, at the line length or at the end of the file), and how the start of a row is found
// again walking backwards, which is only ever a bounded look at the buffer window.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

// Unwrapped lines are cut into rows of this many columns; it is also the page buffer's width.
inline constexpr int max_line_length = 296;
inline constexpr int tab_stop = 8;

// One row of the page buffer: characters and attributes, as many as the longest line holds.
// Rows of bytes and UTF-16 units hold their characters as screen bytes (chars); rows of UTF-8
// hold Unicode characters (cells), the right half of a wide one as wide_tail.
struct TextRow {
  std::array<std::uint8_t, max_line_length> chars{};
  std::array<std::uint8_t, max_line_length> attrs{};
  std::array<char32_t, max_line_length> cells{};

  void clear();
  void clear_cells();
};

// Columns of a row: 296 when lines are not wrapped, else the view's width.
int text_line_length();
// Bytes per unit: 2 for UTF-16, else 1 (a UTF-8 character is a run of units).
std::uint64_t text_unit_size();

// The start of the unit after, and of the unit before, the one at `offset`.
std::uint64_t unit_after(std::uint64_t offset);
std::uint64_t unit_before(std::uint64_t offset);

// Fills `row` from `offset` (an empty row at or past the end of the file) and returns where the
// next row starts: past the line feed that ends this row, else just past the last unit shown.
std::uint64_t build_row(std::uint64_t offset, TextRow& row);

// Whether a line starts at `offset`: the start of the file, or right after a line feed. The
// window must hold the line feed's bytes.
bool line_starts_at(std::uint64_t offset);

// The start of the row that holds `offset`, looking back at most `limit` columns (a tab counts
// 5 while tabs are expanded); without a line feed in reach, the point where the look stopped.
std::uint64_t row_start(std::uint64_t offset, int limit);

// The row start to place a page at `offset`: row_start over one line length, but `offset`
// itself when no line feed lies within reach.
std::uint64_t anchored_row_start(std::uint64_t offset);

// Whether the line that holds the unit before `top` starts further back than row_up looks for
// a line start, so that row_up walks back from `top` rather than laying the line out: false
// when `top` starts a line or the buffer window does not hold all that row_up looks at.
bool line_start_out_of_reach(std::uint64_t top);

// The start of the row above the row that starts at `top`: the row before it among the row
// starts remembered, else, for a line that starts within 16 line lengths (64 KiB in UTF-8),
// the row laid out from the line's start, as the page builds it, so that paging back retraces
// the rows paged forward; a longer one falls back to row_start.
std::uint64_t row_up(std::uint64_t top);

}  // namespace vorn
