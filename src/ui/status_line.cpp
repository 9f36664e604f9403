/*
 * Draws row 0 from fields placed at fixed distances from the right edge, plus the position
 * percentage or a full-height bar. The shown values come from status_values and current_file();
 * the open file's facts and the offset texts come through status_hooks, with fallbacks while a
 * hook is unset. redraw_status_line draws every part in turn, while the single-field redraws serve
 * callers that changed one value.
 */
#include "ui/status_line.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/screen.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/format_text.h"
#include "ui/progress.h"

namespace vorn {

StatusValues status_values;
StatusHooks status_hooks;

namespace {

constexpr std::uint8_t arrow_down = 0x19;
constexpr std::uint8_t arrow_up = 0x18;
constexpr std::uint8_t current_bookmark_mark = 0x04;
constexpr std::uint8_t progress_separator = 0xB3;
constexpr std::uint8_t bar_filled = 0xB2;
constexpr std::uint8_t bar_empty = 0xB0;
constexpr std::string_view scope_letters = "AFB";
constexpr int state_field_width = 15;
constexpr int offset_field_width = 16;
constexpr int long_offset_field_width = 25;
constexpr int mode_text = 1;
constexpr int mode_decode = 3;

std::uint8_t status_colour() { return palette_colour(palette_index::status_line); }

int state_field_column() { return screen_cols - 59; }
int long_offset_field_column() { return screen_cols - 44; }
int offset_field_column() { return screen_cols - 35; }

// The bookmarks of the current mode: a digit per set slot, '-' per empty one, the current one
// marked.
std::array<char, 8> bookmark_marks() {
  std::array<char, 8> marks;
  marks.fill('-');
  const FileState& file = current_file();
  // Modes without a bookmark set show only dashes.
  if (file.mode < 1 || file.mode > file.bookmarks.size()) return marks;
  const BookmarkSet& set = file.bookmarks[file.mode - 1];
  for (std::size_t i = 0; i < marks.size(); ++i) {
    // The current slot shows the mark instead of its digit, set or not.
    if (static_cast<std::int32_t>(i) == set.current) marks[i] = static_cast<char>(current_bookmark_mark);
    else if (!set.slots[i].empty()) marks[i] = static_cast<char>('1' + i);
  }
  return marks;
}

// The three characters of view detail: the Decode view's width, the Text view's column.
const char* view_detail() {
  const FileState& file = current_file();
  // Decode shows 'a' or a space and a two-column width, e.g. "a32"; an unwrapped Text view shows
  // its column; other views show nothing.
  if (file.mode == mode_decode)
    return format_text("%c%2d", file.decode_automatic != 0 ? 'a' : ' ', file.decode_bits);
  if (file.mode == mode_text && file.wrap == 0) return format_text("%d", status_values.text_column);
  return "";
}

const char* cursor_offset_text(std::uint64_t offset) {
  if (status_hooks.offset_text) return status_hooks.offset_text(offset);
  return format_text(" %08llX", static_cast<unsigned long long>(offset));
}

void draw_progress_or_idle() {
  if (progress_running()) redraw_progress_field();
  else draw_idle_progress_field();
}

}  // namespace

void reset_status_line() {
  status_values = {};
  status_hooks = {};
}

OpenFileFacts open_file_facts() { return status_hooks.open_file ? status_hooks.open_file() : OpenFileFacts{}; }

const char* long_hex_text(std::uint64_t value) {
  if (status_hooks.hex64_text) return status_hooks.hex64_text(value);
  return format_text("%llX", static_cast<unsigned long long>(value));
}

void redraw_state_field(bool flush) {
  const std::array<char, 8> marks = bookmark_marks();
  // A space, the direction arrow, the scope letter (values above 2 show 'B'), the write state, 'I'
  // or 'O' for insert mode, a space and the bookmark marks; %.8s stops after eight because the
  // marks array has no terminating zero.
  const char* text = format_text("%c%c%c%c%c %.8s", ' ', status_values.search_backward ? arrow_up : arrow_down,
                                 scope_letters[std::min<std::size_t>(status_values.search_scope, 2)],
                                 open_file_facts().write_state, file_ring.insert_mode != 0 ? 'I' : 'O',
                                 marks.data());
  put_text_field(0, state_field_column(), text, state_field_width, ' ', status_colour());
  if (flush) flush_cells(0, view_left, view_width);
}

namespace {

// The format's three-character tag before the offset.
const char* image_tag() {
  if (status_values.pe_image) return "PE ";
  return status_values.elf_image ? "ELF" : "   ";
}

}  // namespace

void redraw_offset_field(std::uint64_t offset) {
  const bool long_form = open_file_facts().long_offsets;
  // %3s right-aligns the detail and the default offset text brings its own space, so "a32", "PE "
  // and offset 0x1F00A make "a32 PE  0001F00A", the 16 columns of the short field.
  const char* text = format_text("%3s %.3s%s", view_detail(), image_tag(), cursor_offset_text(offset));
  // The gap left of the short field is cleared too: the long field of a grown file covers it.
  fill_cells(0, long_offset_field_column(), long_offset_field_width, ' ', status_colour());
  // Both forms end at screen_cols - 19, where the progress separator sits; the long one starts 9
  // columns further left.
  if (long_form) put_text(0, long_offset_field_column(), text, long_offset_field_width);
  else put_text(0, offset_field_column(), text, offset_field_width);
}

void draw_idle_progress_field() {
  if (status_values.replace_running) return;
  put_char(0, screen_cols - 19, progress_separator);
  set_attr(0, screen_cols - 19, 1, status_colour());
  std::string field(progress_field_width, ' ');
  // Centres the text: the 16-character product text in 18 columns starts at column 1.
  field.replace((field.size() - product_text.size()) / 2, product_text.size(), product_text);
  put_text_attr(0, screen_cols - progress_field_width, field, progress_field_width, status_colour());
}

void redraw_status_line() {
  const FileState& file = current_file();
  // Clears the columns before the file name and the column left of the state field.
  fill_cells(0, 0, file_name_column, ' ', status_colour());
  fill_cells(0, screen_cols - 60, 1, ' ', status_colour());
  redraw_state_field(false);
  redraw_offset_field(file.cursor_offset);
  if (status_hooks.draw_block_indicator) status_hooks.draw_block_indicator();
  draw_progress_or_idle();
  draw_position(settings.position_bar, file.page_end, open_file_facts().size);
}

int position_percentage(std::uint64_t x, std::uint64_t size) {
  if (size == 0) return 0;
  // Offsets in the last 15 bytes count as the end, others get 15 added: x = 985 in 1000 bytes
  // gives 100, x = 0 gives 1. The min keeps sizes below 15 from wrapping.
  const std::uint64_t y = x >= size - std::min<std::uint64_t>(size, 15) ? size : x + 15;
  // From 1,000,000 bytes on, dividing by size / 100 avoids multiplying y by 100, which could
  // overflow.
  if (size >= 1'000'000) return static_cast<int>(y / (size / 100));
  return static_cast<int>(y * 100 / size);
}

int position_bar_column(char setting, int columns) {
  if (setting == 'L') return 0;
  if (setting == 'R') return columns - 1;
  return -1;
}

void draw_position(char setting, std::uint64_t offset, std::uint64_t size) {
  const int percentage = position_percentage(offset, size);
  const int column = position_bar_column(setting, screen_cols);
  if (column < 0) {
    put_text_attr(0, 0, format_text("%3d%%", percentage), 4, status_colour());
    return;
  }
  // Cells are filled from the top: 50% of 25 rows fills 12.
  const int filled = size == 0 ? 0 : percentage * screen_rows / 100;
  const std::uint8_t attr = palette_colour(palette_index::position_bar);
  for (int row = 0; row < screen_rows; ++row) fill_cells(row, column, 1, row < filled ? bar_filled : bar_empty, attr);
}

}  // namespace vorn
