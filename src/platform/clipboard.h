// The clipboard for the input lines: an in-process clipboard that always works, and the
// system clipboard through wl-copy / wl-paste, xclip or xsel when one of them is on PATH and
// a display is there to serve it; a copy that no tool takes goes to the terminal's own
// clipboard (OSC 52). The clipboard holds text (UTF-8); fields of console characters copy and
// paste it as CP866, fields of UTF-8 text as it is.
#pragma once

#include <string>
#include <string_view>

#include "platform/console_backend.h"

namespace vorn {

struct ClipboardState {
  std::string text;             // the in-process clipboard, UTF-8
  bool system_clipboard = true;  // also use the system tools when present, else the terminal's
  ConsoleBackend* terminal = nullptr;  // the console taken over, while it is
};

extern ClipboardState clipboard;

// Puts UTF-8 text on the in-process clipboard and on the system's: through a tool when one is
// present and takes it, else through the terminal.
void copy_text_to_clipboard(std::string_view text);
// The clipboard's UTF-8 text: the system clipboard's when a tool reads it, else the in-process
// text. Empty when there is none.
std::string paste_text_from_clipboard();

// The same for CP866 text: copied as the characters it shows (a zero byte as U+0000), pasted
// with '?' for what CP866 lacks.
void copy_to_clipboard(std::string_view text);
std::string paste_from_clipboard();

// UTF-8 text as CP866; a character CP866 lacks, or a malformed byte, becomes '?'.
std::string utf8_to_cp866(std::string_view text);

// Empties the in-process clipboard and turns the system tools back on (a new run).
void reset_clipboard();

}  // namespace vorn
