// A test program: the terminal backend and the console's key translation, nothing else.
// It shows the key code of every key read ("key FF62") until 'q' is typed.
#include <cstdio>
#include <string>

#include "console/console_hooks.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/terminal_backend.h"

int main() {
  vorn::TerminalBackend backend;
  vorn::console_hooks = {};
  const std::string message = vorn::take_over_console(backend);
  if (!message.empty()) {
    std::printf("%s\n", message.c_str());
    return 1;
  }
  vorn::put_text(0, 0, "ready", 5);
  vorn::flush_screen();
  for (;;) {
    const std::uint16_t code = vorn::read_raw_key();
    if (code == 0) continue;
    if (code == 'q') break;
    char line[16];
    std::snprintf(line, sizeof line, "key %04X", code);
    vorn::fill_cells(1, 0, 20, ' ', 0x07);
    vorn::put_text(1, 0, line, 20);
    vorn::flush_screen();
  }
  vorn::give_back_console();
  backend.stop();
  return 0;
}
