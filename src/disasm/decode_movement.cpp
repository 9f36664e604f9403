/*
 * Carries out the movement keys of the Decode view by changing the current file's top and cursor
 * offsets. The keys work from decode_line_table, so the table must be the one draw_decode_page
 * filled for the current top offset. page_up and scroll_up redraw at once, so the table holds the
 * new page before they place the cursor. With a bytes width of 0 there is no byte cursor, and the
 * cursor follows the top line.
 */
#include "disasm/decode_movement.h"

#include <algorithm>
#include <array>

#include "console/key_codes.h"
#include "console/screen.h"
#include "records/file_ring.h"
#include "disasm/decode_backup.h"
#include "disasm/decode_lines.h"
#include "disasm/decode_options.h"
#include "disasm/decode_page.h"
#include "file/file_context.h"

namespace vorn {
namespace {

const DecodeLineTable& lines() { return decode_line_table; }
std::uint64_t start_of(int line) { return lines().starts[static_cast<std::size_t>(line)]; }
// -1 when the cursor is on none of the page's lines.
int cursor_line() { return lines().line_of(current_file().cursor_offset); }
bool has_byte_cursor() { return decode_options.bytes_width > 0; }

// Just past the bytes the line shows: its instruction's, at most the bytes width, and only
// those in the file.
std::uint64_t shown_end(int line) {
  const std::uint64_t start = start_of(line);
  const std::uint64_t end = std::min({lines().end_of(line), file_context.file_size,
                                      start + static_cast<std::uint64_t>(decode_options.bytes_width)});
  return std::max(end, start + 1);
}

// The start of the last line inside the file.
std::uint64_t last_line_start() {
  int line = lines().last_line();
  while (line > 0 && start_of(line) >= file_context.file_size) --line;
  return line >= 0 ? start_of(line) : current_file().top_offset;
}

void scroll_down_one_line() {
  if (lines().count > 1) current_file().top_offset = start_of(1);
}

void line_up() {
  FileState& state = current_file();
  const int line = cursor_line();
  // Inside the page the cursor steps to the previous line's start. On the top line, or off the
  // page, the view backs up one instruction and the cursor goes to the new top.
  if (has_byte_cursor() && line > 0) {
    state.cursor_offset = start_of(line - 1);
    return;
  }
  state.top_offset = back_up(state.top_offset, 1);
  state.cursor_offset = state.top_offset;
}

void line_down() {
  FileState& state = current_file();
  const int line = cursor_line();
  if (has_byte_cursor() && line >= 0 && line < lines().last_line()) {
    state.cursor_offset = start_of(line + 1);
    return;
  }
  // Without a byte cursor the cursor rides on the top line. With one, it moves to the old page
  // end, the start of the line that scrolls in, unless the page already reaches the file's end.
  scroll_down_one_line();
  if (!has_byte_cursor()) {
    state.cursor_offset = state.top_offset;
  } else if (lines().page_end < file_context.file_size) {
    state.cursor_offset = lines().page_end;  // the line that comes into view
  }
}

void byte_left() {
  FileState& state = current_file();
  if (!has_byte_cursor() || state.cursor_offset == 0) return;
  const int line = cursor_line();
  --state.cursor_offset;
  if (state.cursor_offset < state.top_offset) {
    state.top_offset = state.cursor_offset;  // decoding restarts at that byte
  } else if (line > 0 && state.cursor_offset < start_of(line)) {
    state.cursor_offset = shown_end(line - 1) - 1;
  }
}

void byte_right() {
  FileState& state = current_file();
  const std::uint64_t size = file_context.file_size;
  if (!has_byte_cursor() || state.cursor_offset + 1 >= size) return;
  const int line = cursor_line();
  std::uint64_t next = state.cursor_offset + 1;
  if (line >= 0 && next >= shown_end(line)) next = lines().end_of(line);
  if (next >= size) return;
  state.cursor_offset = next;
  // Scrolls one line when the cursor reaches the first offset past the page.
  if (next >= lines().page_end) scroll_down_one_line();
}

// At offset 0 nothing moves, the cursor neither.
void page_up() {
  FileState& state = current_file();
  if (state.top_offset == 0) return;
  // Backs up a page of instructions and redraws, so last_line_start reads the new page.
  state.top_offset = back_up(state.top_offset, view_rows);
  draw_decode_page();
  state.cursor_offset = last_line_start();
}

void page_down() {
  FileState& state = current_file();
  // The next page starts at the old page end. At the file's end only the cursor moves, to the last
  // line.
  if (lines().page_end < file_context.file_size) {
    state.top_offset = lines().page_end;
    state.cursor_offset = state.top_offset;
  } else {
    state.cursor_offset = last_line_start();
  }
}

// One instruction up; a cursor pushed off the bottom goes to the new last line.
void scroll_up() {
  FileState& state = current_file();
  state.top_offset = back_up(state.top_offset, 1);
  draw_decode_page();
  if (cursor_line() < 0) state.cursor_offset = last_line_start();
}

void scroll_down() {
  FileState& state = current_file();
  // Stops scrolling once the page reaches the file's end. A cursor on the top line moves with it.
  if (lines().page_end >= file_context.file_size) return;
  const bool on_top_line = cursor_line() == 0;
  scroll_down_one_line();
  if (on_top_line) state.cursor_offset = state.top_offset;
}

// The bytes column one narrower or wider; the cursor stays on its instruction.
void change_width(int step) {
  FileState& state = current_file();
  // The line is taken from the table of the old width; shown_end then uses the new width to clamp
  // the cursor into the bytes that are shown.
  const int line = cursor_line();
  change_bytes_width(step);
  if (line < 0) return;
  if (!has_byte_cursor()) {
    state.cursor_offset = start_of(line);
  } else {
    state.cursor_offset = std::min(state.cursor_offset, shown_end(line) - 1);
  }
}

void narrower() { change_width(-1); }
void wider() { change_width(1); }

// The table run_decode_key searches when move_in_decode_view is called.
constexpr std::array<DecodeKeyAction, 10> movement_keys = {{
    {key::up, line_up},
    {key::down, line_down},
    {key::left, byte_left},
    {key::right, byte_right},
    {key::pgup, page_up},
    {key::pgdn, page_down},
    {key::ctrl_pgup, scroll_up},
    {key::ctrl_pgdn, scroll_down},
    {key::ctrl_left, narrower},
    {key::ctrl_right, wider},
}};

}  // namespace

bool run_decode_key(std::span<const DecodeKeyAction> table, std::uint16_t code) {
  // A linear search; the first entry with the key wins.
  const auto entry = std::ranges::find(table, code, &DecodeKeyAction::key);
  if (entry == table.end()) return false;
  entry->action();
  return true;
}

bool move_in_decode_view(std::uint16_t code) { return run_decode_key(movement_keys, code); }

}  // namespace vorn
