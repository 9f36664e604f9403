/*
 * Asks for a go-to text in a one-row window and moves there. ask_target edits the text with the
 * line editor, saving the cursor before the window and restoring it after. goto_command then
 * resolves the text against the cursor, the file size and the active offset base, and go_to either
 * reports the failure or moves. Esc returns false before anything is resolved.
 */
#include "nav/goto_command.h"

#include <array>
#include <string>

#include "console/screen.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "file/file_context.h"
#include "nav/goto_target.h"
#include "ui/input_history.h"
#include "ui/line_editor.h"
#include "ui/windows.h"

namespace vorn {
namespace {

// Width of both the window and the edited field.
constexpr int field_width = 24;
constexpr std::uint32_t relative_or_address_first = 3;  // ".", "+" or "-" may come first

// The flags allow the prefix characters, the h, t and % suffixes and '$' for the calculator
// result. The go-to history number lets earlier targets be recalled.
LineEditorRecord goto_record() {
  LineEditorRecord record;
  record.flags = relative_or_address_first | edit_flag::h_suffix | edit_flag::t_suffix |
                 edit_flag::percent_suffix | edit_flag::dollar_result;
  record.history = history_number::go_to;
  return record;
}

// Edits the go-to text in a one-row window; false for Esc.
bool ask_target(std::string& text) {
  // Static, so it is built once and the same record is passed on every call.
  static LineEditorRecord record = goto_record();
  save_cursor();
  open_window(1, field_width, {" Goto ", 'C'}, {}, {}, 'C', palette_colour(palette_index::view_text), 0);
  const WindowPlace place = newest_window();
  const int result = edit_line(place.top + 2, place.left + 4, text, field_width, field_width,
                               palette_colour(palette_index::goto_input),
                               palette_colour(palette_index::goto_input), record);
  close_window();
  restore_cursor();
  return result != edit_result::escaped;
}

}  // namespace

bool goto_command() {
  std::string text;
  // Esc neither moves the cursor nor shows a message.
  if (!ask_target(text)) return false;
  const FileState& state = current_file();
  return go_to(resolve_goto_text(text, state.cursor_offset, file_context.file_size, state.offset_base.active));
}

}  // namespace vorn
