/*
 * Keeps the marked block of the current file in its FileState: block_state is 0 for none, 1 while
 * marking and 2 once fixed, and the two ends may stand in either order while marking. The key
 * handlers move the ends from the cursor. The readers give the ends back ordered and aligned to
 * the UTF-16 unit, and the indicator draws the block's length on the bar row.
 */
#include "views/block.h"

#include <algorithm>

#include "console/screen.h"
#include "file/file_context.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/format_text.h"
#include "ui/keybar.h"
#include "ui/status_line.h"
#include "views/code_pages.h"

namespace vorn {
namespace {

std::uint64_t unit_size() { return utf16_mode() ? 2 : 1; }

// A cursor at or past the end of the file stands for the last byte.
std::uint64_t inside_file(std::uint64_t offset) {
  return offset >= file_context.file_size ? file_context.last_offset : offset;
}

// The last byte of the unit under the cursor.
std::uint64_t cursor_last_byte(std::uint64_t cursor) {
  const std::uint64_t last = cursor + unit_size() - 1;
  // Also falls back to the last byte when the cursor plus the unit would wrap past the largest
  // 64-bit value.
  return last >= file_context.file_size || last < cursor ? file_context.last_offset : last;
}

}  // namespace

bool in_block(std::uint64_t offset) {
  const FileState& state = current_file();
  if (state.block_state == 0) return false;
  const auto [low, high] = std::minmax(state.block_start, state.block_end);
  return low <= offset && offset <= high;
}

void set_block_state(std::uint8_t block_state) { current_file().block_state = block_state; }

void mark_block_key() {
  FileState& state = current_file();
  if (state.block_state == 0) {
    state.block_start = inside_file(state.cursor_offset);
    state.block_end = cursor_last_byte(state.cursor_offset);
  }
  // Cycles 0, 1, 2, 0. The ends are set only when leaving 0, so the third press keeps them but
  // clears the state.
  set_block_state(static_cast<std::uint8_t>((state.block_state + 1) % 3));
  // Fixing the block puts its smaller end first, as the distance test of extend_block expects.
  if (state.block_state == 2 && state.block_end < state.block_start) std::swap(state.block_start, state.block_end);
}

void block_whole_file() {
  FileState& state = current_file();
  state.block_start = 0;
  state.block_end = file_context.last_offset;
  set_block_state(2);
}

void extend_block() {
  FileState& state = current_file();
  if (state.block_state != 2) return;
  const std::uint64_t cursor = state.cursor_offset;
  // Example with ends 100 and 200: cursor 140 is 40 from the start and 60 from the end, so the
  // start moves to 140. A cursor past 200, or one at equal distance from both ends, moves the end
  // instead.
  const bool nearer_start =
      cursor < state.block_start || (cursor <= state.block_end && cursor - state.block_start < state.block_end - cursor);
  if (nearer_start) {
    state.block_start = inside_file(cursor);
  } else {
    state.block_end = cursor_last_byte(cursor);
  }
}

void follow_cursor() {
  FileState& state = current_file();
  if (state.block_state == 1) state.block_end = cursor_last_byte(state.cursor_offset);
}

std::uint64_t block_first() {
  const FileState& state = current_file();
  return align_unit(std::min(state.block_start, state.block_end));
}

std::uint64_t block_last() {
  const FileState& state = current_file();
  return std::max(state.block_start, state.block_end);
}

std::uint64_t block_length_shown() {
  const FileState& state = current_file();
  // Example: ends 10 and 3 give a length of 8; in UTF-16 mode a length of 9 shows as 8.
  const std::uint64_t length = std::max(state.block_start, state.block_end) - std::min(state.block_start, state.block_end) + 1;
  return align_even(length);
}

void draw_block_indicator() {
  const std::uint8_t block_state = current_file().block_state;
  if (block_state != 1 && !(block_state == 2 && is_on(settings.show_marked_block))) {
    keep_bar_columns(0);
    return;
  }
  const std::uint64_t length = block_length_shown();
  // Below 4 GiB the text is at least eight hex digits, a slash and the decimal value; for example,
  // 0x20 gives 00000020/32.
  const char* text = length < four_gib ? format_text("%.8lX/%lu", static_cast<unsigned long>(length),
                                                     static_cast<unsigned long>(length))
                                       : format_text("%s/%llu", long_hex_text(length),
                                                     static_cast<unsigned long long>(length));
  const auto width = static_cast<int>(std::string_view(text).size());
  // The indicator stands at the right end of the bar row; the key labels stop short of it.
  keep_bar_columns(width);
  put_text_attr(bar_row(), screen_cols - width, text, width, palette_colour(palette_index::hex_names));
}

}  // namespace vorn
