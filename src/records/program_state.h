// Program-wide state of the main loop that several layers read: the running mode, the
// recovery code, the Esc counter and the flags of a search across the command-line files.
#pragma once

#include <cstdint>

namespace vorn {

// The last search match, highlighted by the views.
struct LastMatch {
  std::uint64_t offset = ~std::uint64_t{0};  // all ones: none
  std::uint32_t length = 0;
};

struct ProgramState {
  std::int32_t current_mode = -1;     // mode whose function runs now; -1 before the first
  std::int32_t mode_reentered = 0;    // 0 in the first mode call after a (re)start of a file
  std::int32_t recovery_code = 0;     // passed to the fatal recovery point
  std::int32_t escape_count = 0;      // consecutive Esc keystrokes
  bool console_ready = false;         // the console was taken over
  bool view_untouched = false;        // no key but Enter and F4 was read in this mode call
  std::uint8_t file_start_marker = 0; // 0 new state, 2 started, 3 restart in flight, 4 inverse
  bool search_across_files = false;   // a search across the command-line files is running
  bool match_seen = false;            // a search has found a match in this run
  LastMatch last_match;
};

extern ProgramState program;

// Puts every program-wide record back to its start-up state (a new run in the same process).
void reset_program_state();

}  // namespace vorn
