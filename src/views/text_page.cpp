#include "views/text_page.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "records/file_ring.h"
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

}  // namespace

std::uint64_t align_text_unit(std::uint64_t offset) {
  if (utf8_mode()) {
    ensure_visible(offset, longest_utf8_sequence);
    return WindowUtf8{}.character_start(offset);
  }
  if (text_unit_size() == 1) return offset;
  return (offset & ~std::uint64_t{1}) + static_cast<std::uint64_t>(current_file().code_page.parity & 1);
}

void build_text_page() {
  FileState& state = current_file();
  state.top_offset = align_text_unit(state.top_offset);
  // A row takes at most a line's worth of units and the line feed after them.
  ensure_visible(state.top_offset, static_cast<std::uint32_t>(view_rows * (text_line_length() + 2)));
  std::uint64_t offset = state.top_offset;
  // UTF-8 rows from a line start, or from a row start already known, are the rows that paging
  // back finds: they are remembered, so that it finds them without laying their lines out.
  const bool remembered = utf8_mode() && (line_starts_at(offset) || known_row_start(offset));
  std::array<std::uint64_t, max_screen_rows + 1> starts{offset};
  std::size_t start_count = 1;
  text_page.next_row_offset = offset;
  for (std::size_t row = 0; row < data_rows().size(); ++row) {
    offset = build_row(offset, text_page.rows[row]);
    if (row == 0) text_page.next_row_offset = offset;
    if (offset > starts[start_count - 1]) starts[start_count++] = offset;
  }
  state.page_end = offset;
  if (remembered) remember_row_starts(std::span(starts).first(start_count));
}

void show_text_page() {
  const auto first = static_cast<std::size_t>(text_column());
  const auto width = static_cast<std::size_t>(view_width);
  int screen_row = 1;
  if (utf8_mode()) {
    for (const TextRow& row : data_rows()) {
      ScreenCell* cells = cell_address(screen_row++, view_left);
      for (std::size_t i = 0; i < width; ++i) cells[i] = ScreenCell{row.cells[first + i], row.attrs[first + i]};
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
