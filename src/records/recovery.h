// The ways out of an operation: the two recovery points of the main loop and the program's
// exit. Each is an exception that unwinds the abandoned work (releasing what it held) up to
// the handler in the main loop; any layer may raise them.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The open file could not be opened or used (`file_failed`), or there is no file to show: the
// main loop offers another file.
struct FatalJump {
  int code = 0;
  bool file_failed = false;
};

// Another entry of the file ring becomes current: the main loop opens it and starts again.
// With `keep_open_file` the current entry is the file shown, which stays open with everything
// built for it (names, comments, image model, search state ...): only its modes start again.
struct RestartJump {
  bool keep_open_file = false;
};

// The program's exit status: 0 only for a normal quit.
enum class ExitStatus : int {
  normal = 0,
  file_failed = 1,    // the file could not be opened, created, read or used
  command_line = 2,   // the usage text, an argument or name too long
  console = 3,        // no terminal to take over, or a screen size out of range
  internal = 4,       // a corrupt file state
  interrupted = 130,  // Ctrl-C, reported as a shell reports an interrupted program
};

// The program ends; `message` (maybe empty) is printed once the console is given back.
struct ProgramExit {
  std::string message;
  ExitStatus status = ExitStatus::normal;
};

// If the ring holds only this file, it is dropped (it could not be used); then jumps to the
// fatal recovery point with the recovery code.
[[noreturn]] void raise_fatal();

// Marks a restart in flight and jumps to the restart point, which opens the current entry.
[[noreturn]] void restart_file();

// The screen changed its size: abandons the windows and starts the modes of the open file again
// at its saved mode and position, drawn at the new size. Nothing of the file is closed.
[[noreturn]] void redraw_file();

[[noreturn]] void exit_program(ExitStatus status, std::string_view message = {});
// Ctrl-C: ends the program with "Ctrl-Break pressed".
[[noreturn]] void exit_on_ctrl_break();

}  // namespace vorn
