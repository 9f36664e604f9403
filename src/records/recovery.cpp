/*
 * Raises the main loop's recovery and exit exceptions, first updating ring or program state where
 * a handler needs it.
 */
#include "records/recovery.h"

#include "records/file_ring.h"
#include "records/program_state.h"

namespace vorn {

void raise_fatal() {
  if (file_ring.count == 1) file_ring.count = 0;
  throw FatalJump{program.recovery_code, true};
}

void restart_file() {
  // Only a start marker already set becomes 3; a new state's 0 stays.
  if (program.file_start_marker != 0) program.file_start_marker = 3;
  throw RestartJump{};
}

void redraw_file() { throw RestartJump{.keep_open_file = true}; }

void exit_program(ExitStatus status, std::string_view message) { throw ProgramExit{std::string(message), status}; }

void exit_on_ctrl_break() { exit_program(ExitStatus::interrupted, "Ctrl-Break pressed"); }

}  // namespace vorn
