// Pop-up windows and the small dialogs built on them: the message box, the error message, the
// Yes/No question, the optional confirmation, the "Processing..." notice; and the ring of
// buffers in which short texts are formatted.
#pragma once

#include <string_view>

#include "console/cell_text.h"
#include "console/error_beep.h"
#include "ui/format_text.h"
#include "ui/windows.h"

namespace vorn {

// Set while the format of a newly opened file is being detected: message boxes are then
// suppressed as the detection-message setting says.
extern bool quiet_detection;
// Set by every message box request; the detection clears it before and reads it after, to
// mark the file state.
extern bool message_box_requested;

// Shows `text` in a message window and returns the key pressed: an extended code unchanged,
// any other code ANDed with 0x5F; 0 when the box is suppressed.
int message_box(std::string_view text, std::string_view title, std::string_view prompt, int shift);
// The same for a text given as cells (CP866 text mixed with system text).
int message_box(const CellText& text, std::string_view title, std::string_view prompt, int shift);
int show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A message that takes no key the user meant for the program: any key closes it, and every key
// but Esc, Enter and Space (the keys that just close a message) then goes on to the program.
void show_notice(std::string_view text);
// 'Y' or 'N'.
int ask_yes_no(const char* format, ...) __attribute__((format(printf, 1, 2)));
// 1 to go ahead, 0 not to; asks only when confirmations are on.
int confirm_action(const char* format, ...) __attribute__((format(printf, 1, 2)));
// confirm_action for a question about a file or directory: `name` (system text) stands for the
// one "%s" of `format` (CP866 text) and is shown as its own UTF-8 text.
int confirm_action_about(std::string_view format, std::string_view name);
// Opens the "Processing..." notice; the caller closes it with close_window. Returns 0.
int show_processing(std::string_view text = {});

}  // namespace vorn
