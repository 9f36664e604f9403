/*
 * Maps the keys that leave a mode to the mode to continue in; 0 ends the program.
 */
#include "shell/mode_keys.h"

#include "console/key_codes.h"
#include "shell/main_loop.h"
#include "shell/mode_menu.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "file/file_context.h"
#include "ui/messages.h"

namespace vorn {

bool confirm_quit() {
  // With 'A', the question is asked only after more than two escapes.
  const bool ask = settings.quit_confirmation == 'Y' ||
                   (settings.quit_confirmation == 'A' && program.escape_count > 2);
  return !ask || ask_yes_no("Really quit") == 'Y';
}

int mode_switch_key(std::uint16_t key, int mode) {
  switch (key) {
    // mode % 3 + 1 cycles through the modes: 1 gives 2, 2 gives 3, 3 gives 1.
    case key::enter: return mode % 3 + 1;
    case key::esc: return confirm_quit() ? 0 : mode;
    case key::f10:
      file_context.keep_file_time = true;
      return 0;
    case key::f4: return run_mode_menu(mode);
    default: return -1;
  }
}

}  // namespace vorn
