/*
 * Defines the single program-wide record; a reset assigns a fresh default one.
 */
#include "records/program_state.h"

namespace vorn {

ProgramState program;

void reset_program_state() { program = ProgramState{}; }

}  // namespace vorn
