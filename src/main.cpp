// The viewer on the terminal.
#include <cstdio>

#include "shell/run_program.h"
#include "platform/terminal_backend.h"

int main(int argc, char** argv) {
  vorn::TerminalBackend backend;
  const vorn::RunResult result = vorn::run_program(argc, argv, backend);
  backend.stop();
  if (!result.message.empty()) std::printf("%s\n", result.message.c_str());
  return 0;
}
