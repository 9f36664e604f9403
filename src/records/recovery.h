// The ways out of an operation: the two recovery points of the main loop and the program's
// exit. Each is an exception that unwinds the abandoned work (releasing what it held) up to
// the handler in the main loop; any layer may raise them.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The open file could not be opened or used: the main loop offers another file.
struct FatalJump {
  int code = 0;
};

// Another entry of the file ring becomes current: the main loop opens it and starts again.
struct RestartJump {};

// The program ends; `message` (maybe empty) is printed once the console is given back.
struct ProgramExit {
  std::string message;
};

// If the ring holds only this file, it is dropped (it could not be used); then jumps to the
// fatal recovery point with the recovery code.
[[noreturn]] void raise_fatal();

// Marks a restart in flight and jumps to the restart point, which opens the current entry.
[[noreturn]] void restart_file();

[[noreturn]] void exit_program(std::string_view message = {});

}  // namespace vorn
