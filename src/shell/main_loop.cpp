/*
 * Runs the viewer's modes. start_file opens the ring's current entry, and run_mode_loop then calls
 * the function for that file's stored mode. Each mode function returns the next mode, which is
 * stored in the file state and called in turn, until one returns 0 and the program exits.
 */
#include "shell/main_loop.h"

#include "console/keyboard.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "disasm/decode_view.h"
#include "file/file_context.h"
#include "views/hex_view.h"
#include "views/text_view.h"

namespace vorn {
namespace {

// Reached only through a corrupt file state.
int error_mode(int) { exit_program(ExitStatus::internal, "E01"); }

int call_mode(int mode) {
  const auto index = static_cast<std::size_t>(mode);
  program.current_mode = mode;
  // An index past the table falls back to entry 0, the error entry. A negative mode also lands
  // there, because the cast makes it a huge index.
  return mode_table[index < mode_table.size() ? index : 0](mode);
}

}  // namespace

const std::array<ModeFunction, 4> mode_table = {error_mode, text_view, hex_view, decode_view};

void start_file() {
  // An empty ring has nothing to open, so control jumps out with the current recovery code.
  if (file_ring.count == 0) throw FatalJump{program.recovery_code};
  close_file();
  open_file(current_file());
  program.file_start_marker = 2;
  program.recovery_code = 1;
}

void run_mode_loop() {
  program.mode_reentered = 0;
  int result = call_mode(static_cast<int>(current_file().mode));
  while (result != 0) {
    program.mode_reentered = 1;
    current_file().mode = static_cast<std::uint32_t>(result);
    result = call_mode(result);
  }
  exit_program(ExitStatus::normal);
}

}  // namespace vorn
