#include "views/text_page.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "views/code_pages.h"
#include "views/text_columns.h"
#include "views/text_row_starts.h"
#include "views/window_utf8.h"

namespace vorn {

TextPage text_page;
bool text_match_pending = false;

namespace {

std::span<TextRow> data_rows() { return std::span(text_page.rows).first(static_cast<std::size_t>(view_rows)); }

// A screen cell written whole, its padding as zeros, in one 8-byte store: a loop of them
// vectorises, where member by member it takes two stores a cell.
static_assert(sizeof(ScreenCell) == sizeof(std::uint64_t) && offsetof(ScreenCell, attribute) == sizeof(char32_t));
void put_cell(ScreenCell* cell, char32_t character, std::uint8_t attribute) {
  const std::uint64_t whole = character | std::uint64_t{attribute} << 32;
  std::memcpy(static_cast<void*>(cell), &whole, sizeof whole);
}

}  // namespace

std::uint64_t align_text_unit(std::uint64_t offset) {
  if (utf8_mode()) {
    ensure_visible(offset, longest_utf8_sequence);
    return WindowUtf8{}.character_start(offset);
  }
  if (text_unit_size() == 1) return offset;
  return (offset & ~std::uint64_t{1}) + static_cast<std::uint64_t>(current_file().code_page.parity & 1);
}

namespace {

// What a page's UTF-8 rows depend on besides where they start: the layout and the file's bytes
// (one epoch of the remembered row starts), the window they were read from, the last match,
// shown in its own colour, and the number of rows.
struct PageInputs {
  std::uint64_t epoch = 0;
  std::uint64_t window_start = 0;
  std::uint64_t window_end = 0;
  std::uint64_t match_offset = 0;
  std::uint64_t match_length = 0;
  std::size_t rows = 0;

  friend bool operator==(const PageInputs&, const PageInputs&) = default;
};

PageInputs page_inputs() {
  const FileState& state = current_file();
  return {row_starts_epoch(),         state.buffer_start,
          state.buffer_end,           program.last_match.offset,
          program.last_match.length,  data_rows().size()};
}

// The inputs of the last page built from UTF-8 rows; nothing when the last page was not one.
std::optional<PageInputs> kept_page_inputs;

// Puts in place the rows of the page from `top` that the last page holds, moved to where the
// new page has them, and returns how many rows at its top are in place (their row_offsets
// too): the rows of a page a few rows further down, of the same page moved sideways, or, a
// row further up, all but the first, which is laid out.
std::size_t rows_kept_for(std::uint64_t top) {
  if (kept_page_inputs != page_inputs()) return 0;
  const std::span<TextRow> rows = data_rows();
  const std::span<std::uint64_t> offsets = std::span(text_page.row_offsets).first(rows.size() + 1);
  const std::span<std::uint64_t> starts = offsets.first(rows.size());
  const auto shared = std::ranges::find(starts, top);
  if (shared == starts.begin()) return rows.size();
  if (shared != starts.end()) {
    const auto from = shared - starts.begin();
    std::copy(rows.begin() + from, rows.end(), rows.begin());
    std::copy(shared, offsets.end(), offsets.begin());
    return rows.size() - static_cast<std::size_t>(from);
  }
  if (rows.empty() || top >= offsets.front()) return 0;
  TextRow above;
  const std::uint64_t next = build_row(top, above);
  const bool joins = next == offsets.front();
  if (joins) {
    std::copy_backward(rows.begin(), rows.end() - 1, rows.end());
    std::copy_backward(offsets.begin(), offsets.end() - 1, offsets.end());
  }
  rows.front() = above;
  offsets[0] = top;
  offsets[1] = next;
  return joins ? rows.size() : 1;
}

}  // namespace

void build_text_page() {
  FileState& state = current_file();
  state.top_offset = align_text_unit(state.top_offset);
  // A row takes at most a line's worth of units and the line feed after them.
  ensure_visible(state.top_offset, static_cast<std::uint32_t>(view_rows * (text_line_length() + 2)));
  const std::uint64_t top = state.top_offset;
  const bool utf8 = utf8_mode();
  // Rows from a line start, or from a row start already known, are the rows that paging back
  // finds: they are remembered, so that it finds them without laying their lines out. So are
  // rows in a line whose start lies beyond the reach of a row step: paging back walks back
  // there, which a wide character or a tab can stop elsewhere than where the rows paged forward
  // start.
  const bool remembered = line_starts_at(top) || known_row_start(top) || line_start_out_of_reach(top);
  const std::size_t count = data_rows().size();
  std::array<std::uint64_t, max_screen_rows + 1>& offsets = text_page.row_offsets;
  std::size_t row = utf8 ? rows_kept_for(top) : 0;
  if (row == 0) offsets[0] = top;
  for (; row < count; ++row) offsets[row + 1] = build_row(offsets[row], text_page.rows[row]);
  text_page.next_row_offset = count > 0 ? offsets[1] : top;
  state.page_end = offsets[count];
  kept_page_inputs.reset();
  if (utf8) kept_page_inputs = page_inputs();
  if (!remembered) return;
  std::array<std::uint64_t, max_screen_rows + 1> starts{top};
  std::size_t start_count = 1;
  for (std::size_t end = 1; end <= count; ++end) {
    if (offsets[end] > starts[start_count - 1]) starts[start_count++] = offsets[end];
  }
  remember_row_starts(std::span(starts).first(start_count));
}

void show_text_page() {
  const auto first = static_cast<std::size_t>(text_column());
  const auto width = static_cast<std::size_t>(view_width);
  int screen_row = 1;
  if (utf8_mode()) {
    for (const TextRow& row : data_rows()) {
      ScreenCell* cells = cell_address(screen_row++, view_left);
      for (std::size_t i = 0; i < width; ++i) put_cell(cells + i, row.cells[first + i], row.attrs[first + i]);
    }
    return;
  }
  for (const TextRow& row : data_rows()) {
    const std::string_view text(reinterpret_cast<const char*>(row.chars.data()) + first, width);
    put_text_colored(screen_row++, view_left, text, view_width, std::span(row.attrs).subspan(first, width));
  }
}

int last_used_column() {
  int last = -1;
  if (utf8_mode()) {
    for (const TextRow& row : data_rows()) {
      const auto used = std::find_if(row.cells.rbegin(), row.cells.rend(), [](char32_t c) { return c != U' '; });
      last = std::max(last, static_cast<int>(row.cells.rend() - used) - 1);
    }
    return last;
  }
  for (const TextRow& row : data_rows()) {
    const auto used = std::find_if(row.chars.rbegin(), row.chars.rend(), [](std::uint8_t c) { return c != ' '; });
    last = std::max(last, static_cast<int>(row.chars.rend() - used) - 1);
  }
  return last;
}

namespace {

struct MatchCell {
  int row = -1;
  int column = -1;
};

MatchCell first_match_cell() {
  const std::uint8_t cursor = palette_colour(palette_index::view_cursor);
  int index = 0;
  for (const TextRow& row : data_rows()) {
    const auto found = std::find(row.attrs.begin(), row.attrs.end(), cursor);
    if (found != row.attrs.end()) return {index, static_cast<int>(found - row.attrs.begin())};
    ++index;
  }
  return {};
}

}  // namespace

int first_match_column() { return first_match_cell().column; }
int first_match_row() { return first_match_cell().row; }

void place_text_page(std::uint64_t target) {
  target = align_text_unit(target);
  FileState& state = current_file();
  std::uint64_t top = anchored_row_start(target);
  for (int up = 0; up < view_rows / 2 && top != 0; ++up) top = row_up(top);
  state.top_offset = top;
  state.cursor_offset = target;
}

void anchor_text_page() {
  FileState& state = current_file();
  state.top_offset = anchored_row_start(align_text_unit(state.cursor_offset));
}

void place_text_page_end() {
  current_file().top_offset = file_context.file_size;
  push_key(key::pgup);
}

}  // namespace vorn
