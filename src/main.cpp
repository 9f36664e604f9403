// The viewer on the terminal.
#include <csignal>
#include <cstdio>

#include "shell/run_program.h"
#include "platform/terminal_backend.h"

int main(int argc, char** argv) {
  vorn::TerminalBackend backend;
  const vorn::RunResult result = vorn::run_program(argc, argv, backend);
  backend.stop();
  if (!result.message.empty()) std::printf("%s\n", result.message.c_str());
  // Asked to end by a signal: the terminal is back, and the program ends by that signal, as
  // whoever sent it expects.
  if (result.end_signal != 0) {
    std::signal(result.end_signal, SIG_DFL);
    std::raise(result.end_signal);
  }
  return result.status;
}
