/*
 * Moves the top offset of the current file. Downward moves reuse the offsets the last
 * build_text_page left (next_row_offset, page_end), so a page must already be built.
 */
#include "views/text_movement.h"

#include "console/screen.h"
#include "records/file_ring.h"
#include "file/file_context.h"
#include "views/text_page.h"
#include "views/text_rows.h"

namespace vorn {
namespace {

bool move_top_to(std::uint64_t offset) {
  // An offset at or past the file size means the page already reaches the end.
  if (offset >= file_context.file_size) return false;
  current_file().top_offset = offset;
  return true;
}

}  // namespace

void move_text_row_up() { current_file().top_offset = row_up(current_file().top_offset); }

bool move_text_row_down() { return move_top_to(text_page.next_row_offset); }

void move_text_page_up() {
  FileState& state = current_file();
  // The loop stops early at offset 0, so near the start it moves up fewer than view_rows rows.
  for (int row = 0; row < view_rows && state.top_offset != 0; ++row) state.top_offset = row_up(state.top_offset);
}

bool move_text_page_down() { return move_top_to(current_file().page_end); }

}  // namespace vorn
