/*
 * Runs the keys that every view shares. dispatch_common_key gives a key first to mode_switch_key,
 * then takes Alt-1..Alt-8 as bookmarks, then looks it up in common_keys, and passes anything left
 * to other_key. Each command gets the current mode and returns the mode to continue in, so a
 * command can move the user to another view by returning a different mode. The view's help section
 * is held in view_help_section while the key runs, for F1. install_common_commands points
 * common_key_dispatcher at the dispatcher.
 */
#include "shell/common_commands.h"

#include <array>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "browser/file_browser.h"
#include "browser/file_history.h"
#include "browser/ring_moves.h"
#include "shell/bookmarks.h"
#include "shell/command_line.h"
#include "view_services/dispatcher_hook.h"
#include "records/file_ring.h"
#include "shell/main_loop.h"
#include "shell/mode_keys.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "view_services/show_offset.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "file/file_hooks.h"
#include "exe/header_views.h"
#include "nav/jump_labels.h"
#include "nav/goto_command.h"
#include "nav/goto_value_menu.h"
#include "nav/jump_stack.h"
#include "nav/offset_base_window.h"
#include "nav/offsets_table.h"
#include "names/name_commands.h"
#include "names/name_lookup.h"
#include "names/names_menu.h"
#include "disasm/decode_lines.h"
#include "search/files_pass.h"
#include "search/replace.h"
#include "search/search_commands.h"
#include "search/search_window.h"
#include "ui/help_viewer.h"
#include "ui/messages.h"
#include "ui/status_line.h"
#include "views/block.h"

namespace vorn {
namespace {

using Command = int (*)(int mode);

// One row of the key table: the code and the command that runs for it.
struct CommonKey {
  std::uint16_t key;
  Command command;
};

// Commands of subsystems that are not there yet refuse the key.
int not_available(int mode) {
  error_beep();
  return mode;
}

// A list of places that answers a mode: the cursor is shown in that mode.
int show_cursor_in(int mode, int chosen_mode) {
  // A result of 0 or less means the list was left without a choice, so the view keeps its mode and
  // position.
  if (chosen_mode <= 0) return mode;
  show_offset(chosen_mode, current_file().cursor_offset);
  return chosen_mode;
}

int goto_command_key(int mode) {
  // The cursor is shown only when goto_command returns true; otherwise the view is left as it was.
  if (goto_command()) show_offset(mode, current_file().cursor_offset);
  return mode;
}

// After a header view is opened, top_at_cursor decides the mode to continue in.
int header_view_command(int mode) { return open_header_view() ? top_at_cursor(mode) : mode; }

int offset_base_command(int mode) {
  offset_base_window();
  return mode;
}

int offsets_table_command(int mode) { return show_cursor_in(mode, offsets_table(mode)); }
int goto_value_menu_command(int mode) { return show_cursor_in(mode, goto_value_menu()); }

int reread(int mode) {
  // The size is read again before the window is loaded, so loading from top_offset sees the file's
  // present length.
  refresh_size();
  load_window(current_file().top_offset);
  return mode;
}

int next_different(int mode) {
  find_next_different();
  FileState& state = current_file();
  // In Text the found offset becomes the top of the view directly; the other views place it with
  // show_offset.
  if (mode == text_mode) {
    state.top_offset = state.cursor_offset;
  } else {
    show_offset(mode, state.cursor_offset);
  }
  return mode;
}

void forget_matches_and_lines() {
  call_hook(file_hooks.forget_matches);
  // Called by both file_start and file_end after the cursor has moved.
  current_file().text_line_state = 0;
}

int file_start(int mode) {
  FileState& state = current_file();
  state.cursor_offset = 0;
  state.top_offset = 0;
  forget_matches_and_lines();
  return mode;
}

int file_end(int mode) {
  // An empty file has no last offset, so Ctrl-End does nothing there.
  if (file_context.file_size == 0) return mode;
  current_file().cursor_offset = file_context.last_offset;
  forget_matches_and_lines();
  place_at_end(mode);
  return mode;
}

int switch_address_display(int mode) {
  current_file().address_display ^= 1;
  return mode;
}

int reload(int) {
  current_file().detection_message_seen = 0;
  restart_file();
}

int switch_search_direction(int mode) {
  status_values.search_backward = !status_values.search_backward;
  return mode;
}

int forget_positions(int mode) {
  clear_positions();
  program.last_match = LastMatch{};
  return mode;
}

int switch_insert_flag(int mode) {
  // Any non-zero insert_mode becomes 0, and 0 becomes 1.
  file_ring.insert_mode = file_ring.insert_mode != 0 ? 0 : 1;
  return mode;
}

int show_block_end(int mode, bool start) {
  const FileState& state = current_file();
  // With block_state 0 the keys '[' and ']' leave the view unchanged; otherwise the view moves to
  // block_start or block_end.
  if (state.block_state == 0) return mode;
  show_offset(mode, start ? state.block_start : state.block_end);
  return mode;
}
int block_start_command(int mode) { return show_block_end(mode, true); }
int mark_block_command(int mode) {
  mark_block_key();
  return mode;
}
int whole_file_block_command(int mode) {
  block_whole_file();
  return mode;
}
int extend_block_command(int mode) {
  extend_block();
  return mode;
}
int block_end_command(int mode) { return show_block_end(mode, false); }

int store_bookmark_command(int mode) {
  store_bookmark(mode);
  return mode;
}
int current_bookmark_command(int mode) {
  go_to_bookmark(mode, -1);
  return mode;
}
int delete_bookmark_command(int mode) {
  delete_current_bookmark(mode);
  return mode;
}
int clear_bookmarks_command(int mode) {
  clear_bookmarks();
  return mode;
}

int next_ring_file(int mode) {
  step_ring_entry(+1, -1);
  return mode;
}

int previous_ring_file(int mode) {
  step_ring_entry(-1, -1);
  return mode;
}

int leave_file(int mode) {
  // This differs from Shift-Tab only in passing file_ring.current instead of -1 as the second
  // argument of step_ring_entry.
  step_ring_entry(-1, file_ring.current);
  return mode;
}

int file_browser_command(int mode) {
  browse(true);
  return mode;
}

int file_history_command(int mode) {
  file_history(true);
  return mode;
}

int listed_files_menu(int mode) {
  command_line_files_menu();
  return mode;
}

int previous_listed_file(int mode) {
  step_listed_file(-1);
  return mode;
}

int next_listed_file(int mode) {
  step_listed_file(+1);
  return mode;
}

// Ctrl-Enter in the Decode view searches on (Enter there goes to the next view).
int decode_search_next(int mode) {
  if (mode == decode_mode) return search_next_command(mode);
  error_beep();
  return mode;
}

// The help section of the view whose key is being dispatched.
std::string_view view_help_section;

int view_help(int mode) {
  show_help(view_help_section);
  return mode;
}

bool names_view(int mode) {
  // Names and comments are edited only in Hex and Decode; in other views the key beeps and the
  // caller returns without acting.
  if (mode == hex_mode || mode == decode_mode) return true;
  error_beep();
  return false;
}

int name_command(int mode) {
  if (names_view(mode)) edit_name_at_offset(current_file().cursor_offset, NameKind::name);
  return mode;
}

// In the Decode view a comment belongs to the instruction the cursor is in.
int comment_command(int mode) {
  if (!names_view(mode)) return mode;
  std::uint64_t offset = current_file().cursor_offset;
  if (mode == decode_mode) {
    // line_of gives -1 when the offset is in no listed line, and then the cursor offset itself is
    // used; for example, a cursor at 0x105 inside an instruction that starts at 0x103 puts the
    // comment at 0x103.
    const int line = decode_line_table.line_of(offset);
    if (line >= 0) offset = decode_line_table.starts[static_cast<std::size_t>(line)];
  }
  edit_name_at_offset(offset, NameKind::comment);
  return mode;
}

int names_menu_command(int mode) {
  const std::uint64_t offset = names_menu(current_file().cursor_offset);
  // names_menu returns all ones when nothing was chosen, and the view then stays where it is.
  if (offset != ~std::uint64_t{0}) show_offset(mode, offset);
  return mode;
}

int name_address_command(int mode) {
  if (names_view(mode)) name_address_at(current_file().cursor_offset);
  return mode;
}

int names_display_command(int mode) {
  if (mode == decode_mode) {
    toggle_names_display();
  } else {
    error_beep();
  }
  return mode;
}

// Searched from the top, so only the first row for a code is ever reached. return_to_hit_key is
// the internal key that the search window sends on F5, not one the user types.
constexpr std::array common_keys = {
    CommonKey{key::f1, view_help},
    CommonKey{key::f5, goto_command_key},
    CommonKey{key::f8, header_view_command},
    CommonKey{key::f9, file_browser_command},
    CommonKey{key::f12, names_menu_command},
    CommonKey{key::shift_f12, name_command},
    CommonKey{';', comment_command},
    CommonKey{key::alt_f12, name_address_command},
    CommonKey{key::alt_f11, names_display_command},
    CommonKey{key::shift_f9, offsets_table_command},
    CommonKey{key::shift_f10, goto_value_menu_command},
    CommonKey{key::backspace, pop_position},
    CommonKey{key::ctrl_ins, forget_positions},
    CommonKey{key::ctrl_f4, reread},
    CommonKey{key::ctrl_f5, offset_base_command},
    CommonKey{key::ctrl_f7, next_different},
    CommonKey{key::ctrl_home, file_start},
    CommonKey{key::ctrl_end, file_end},
    CommonKey{key::alt_f1, switch_address_display},
    CommonKey{key::alt_f4, reload},
    CommonKey{key::alt_f7, switch_search_direction},
    CommonKey{key::alt_s, not_available},           // search pattern from the file
    CommonKey{key::alt_o, not_available},           // search pattern from the offset
    CommonKey{key::tab, next_ring_file},
    CommonKey{key::shift_tab, previous_ring_file},
    CommonKey{key::alt_f10, leave_file},
    CommonKey{key::ctrl_backspace, file_history_command},
    CommonKey{key::ctrl_f9, listed_files_menu},
    CommonKey{key::ctrl_f11, previous_listed_file},
    CommonKey{key::ctrl_f12, next_listed_file},
    CommonKey{key::ins, switch_insert_flag},
    CommonKey{'*', mark_block_command},
    CommonKey{key::ctrl_keypad_star, whole_file_block_command},
    CommonKey{key::alt_keypad_star, extend_block_command},
    CommonKey{'[', block_start_command},
    CommonKey{']', block_end_command},
    CommonKey{'+', store_bookmark_command},
    CommonKey{'-', current_bookmark_command},
    CommonKey{key::alt_0, clear_bookmarks_command},
    CommonKey{key::alt_minus, delete_bookmark_command},
    CommonKey{key::f7, search_command},
    CommonKey{key::shift_f7, search_next_command},
    CommonKey{key::ctrl_f3, replace_key_command},
    CommonKey{replace_code_key, replace_code_command},
    CommonKey{continue_search_key, continue_search_command},
    CommonKey{key::ctrl_enter, decode_search_next},
    CommonKey{return_to_hit_key, return_to_hit_command},
};

// A key no command takes: '0' goes back on the jump stack in Hex and Decode (to Decode when
// the stack is empty); in Decode any other key may be a jump label.
int other_key(int mode, std::uint16_t code) {
  // In Decode every key that is not in the table goes to follow_label, which returns the mode to
  // continue in.
  if (mode == decode_mode) return follow_label(code);
  // In Hex, '0' pops the jump stack and passes decode_mode as the mode to use when the stack is
  // empty.
  if (mode == hex_mode && code == '0') return pop_position(decode_mode);
  error_beep();
  return mode;
}

}  // namespace

int dispatch_common_key(int mode, std::uint16_t code, std::string_view help_section) {
  view_help_section = help_section;
  // A result of 0 or more is the mode to switch to; a negative result means the key is not a mode
  // switch.
  const int switched = mode_switch_key(code, mode);
  if (switched >= 0) return switched;
  // The Alt digits are taken as a range, so their codes must be consecutive; for example, Alt-3
  // gives slot 2.
  if (code >= key::alt_1 && code <= key::alt_8) {
    go_to_bookmark(mode, code - key::alt_1);
    return mode;
  }
  for (const CommonKey& entry : common_keys) {
    if (entry.key == code) return entry.command(mode);
  }
  return other_key(mode, code);
}

// Views reach dispatch_common_key only through common_key_dispatcher, which is set here.
void install_common_commands() { common_key_dispatcher = dispatch_common_key; }

}  // namespace vorn
