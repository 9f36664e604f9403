/*
 * Runs the line editor in a one-row window for every input dialog, with one editor record shared
 * by all dialogs and reset on each call. It also gives the common forms their widths, limits,
 * titles and help sections. The edit works on a copy, so the caller's text changes only when the
 * editor returns nonzero.
 */
#include "ui/input_dialog.h"

#include "console/screen.h"
#include "records/settings.h"
#include "platform/posix_file.h"
#include "ui/line_editor.h"
#include "ui/messages.h"
#include "ui/windows.h"

namespace vorn {

namespace {

// The record every input dialog edits with; it is set up afresh for each dialog.
LineEditorRecord dialog_record;

constexpr int file_name_field_width = 62;
// The error number shown when a dialog is asked for a text longer than it can hold.
constexpr unsigned too_long_error = 741;

}  // namespace

int input_dialog(std::string& text, int width, int max_length, std::string_view title,
                 std::string_view help_section, int shift, int history, bool file_pick,
                 std::uint32_t extra_flags) {
  // Too large a limit is refused before any window opens, with the same result, 0, as Esc.
  if (max_length > input_dialog_limit) {
    show_message("Error %u", too_long_error);
    return 0;
  }
  // Reset so that no flags, help section, file pick or history carry over from the previous
  // dialog.
  dialog_record = LineEditorRecord{};
  dialog_record.flags = edit_flag::any_character | extra_flags;
  dialog_record.help_section = help_section;
  dialog_record.file_pick = file_pick;
  dialog_record.history = history;
  save_cursor();
  open_window(1, width, {title, 'C'}, {}, {}, 'L', palette_colour(palette_index::dialog_window), shift);
  const WindowPlace window = newest_window();
  std::string edited = text;
  // The field sits on the middle row of the newest window, centred by its width.
  const int result = edit_line(window.top + window.height / 2, center_column(width), edited, width, max_length,
                               palette_colour(palette_index::input_field),
                               palette_colour(palette_index::dialog_window), dialog_record);
  // The window is closed and the cursor restored before the result is used, the reverse of the
  // order they were set up in.
  close_window();
  restore_cursor();
  if (result != 0) text = edited;
  return result;
}

int file_name_input(std::string_view title, std::string& name, int history, bool file_pick) {
  const int result = input_dialog(name, file_name_field_width, input_dialog_limit, title, {}, 0, history, file_pick);
  // Only a leading "$/" is replaced: "$/x.cfg" becomes program_directory() followed by "x.cfg".
  if (result != 0 && name.starts_with("$/")) name = program_directory() + name.substr(2);
  return result;
}

int filter_input(std::string& pattern, int width, int history, bool utf8) {
  return input_dialog(pattern, width, width, "Enter filter", "GetStringPattern", 0, history, false,
                      utf8 ? edit_flag::utf8_text : 0);
}

int plain_input(std::string& text, int width, std::string_view title) {
  // History -1 means no history.
  return input_dialog(text, width, width, title, {}, 0, -1, false);
}

int wide_input(std::string& text, std::string_view title, int history) {
  // The field is two cells narrower than a message.
  return input_dialog(text, message_width() - 2, input_dialog_limit, title, {}, 0, history, false);
}

}  // namespace vorn
