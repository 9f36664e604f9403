// The program as a function: start-up, the main loop with its recovery points, and exit.
// `main` calls it with the terminal backend; vorn-script and the tests call it with the
// headless backend.
#pragma once

#include <string>

#include "platform/console_backend.h"

namespace vorn {

struct RunResult {
  bool ended = true;    // false: stopped because the input ran out while a key was awaited
  std::string message;  // the exit message (printed by the caller once the console is back)
  int end_signal = 0;   // the signal that asked the program to end (SIGTERM, SIGHUP), else 0
  int status = 0;       // the exit status: 0 only for a normal quit
};

// Puts every program-wide record back to its start-up state, so that a second run in one
// process (a test) behaves like the first.
void reset_records();

RunResult run_program(int argc, char** argv, ConsoleBackend& backend);

}  // namespace vorn
