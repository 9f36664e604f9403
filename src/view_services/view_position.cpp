/*
 * Copies the current file's top, cursor, decode bits and text-line state, together with the
 * program's last match, into a ViewPosition, and restores them from one.
 */
#include "view_services/view_position.h"

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "file/file_context.h"

namespace vorn {
namespace {

constexpr int text_mode = 1;

}  // namespace

ViewPosition current_view_position(int mode) {
  const FileState& state = current_file();
  ViewPosition position;
  position.top_offset = state.top_offset;
  position.cursor_offset = state.cursor_offset;
  position.match_offset = program.last_match.offset;
  // Only the Text view keeps a line state: other modes store 0, and restoring outside Text mode
  // leaves the state alone.
  position.text_line_state = mode == text_mode ? state.text_line_state : 0;
  // Stored zero-based, so mode 1 becomes index 0; restoring adds the 1 back.
  position.mode_index = static_cast<std::uint32_t>(mode - 1);
  position.match_length = program.last_match.length;
  position.decode_bits = static_cast<std::uint32_t>(state.decode_bits);
  return position;
}

int restore_view_position(const ViewPosition& position, int mode) {
  FileState& state = current_file();
  state.top_offset = position.top_offset;
  state.cursor_offset = position.cursor_offset;
  program.last_match = {position.match_offset, position.match_length};
  state.decode_bits = static_cast<std::int32_t>(position.decode_bits);
  if (mode == text_mode) state.text_line_state = position.text_line_state;
  // A cursor beyond the file's size is not corrected here; the queued Ctrl-End lets the view move
  // it to the end.
  if (position.cursor_offset > file_context.file_size) push_key(key::ctrl_end);
  return static_cast<int>(position.mode_index) + 1;
}

}  // namespace vorn
