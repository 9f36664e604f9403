// Passing through a view with Enter or F4 alone leaves the position exactly as it was: a
// view function keeps one of these for its whole call. Any other key read for the view
// clears the untouched flag, and then the view's own moves stand.
#pragma once

#include <cstdint>

#include "records/file_ring.h"
#include "records/program_state.h"

namespace vorn {

class QuickLeave {
 public:
  QuickLeave()
      : top_offset_(current_file().top_offset), cursor_offset_(current_file().cursor_offset) {
    program.view_untouched = true;
  }
  ~QuickLeave() {
    if (!program.view_untouched) return;
    current_file().top_offset = top_offset_;
    current_file().cursor_offset = cursor_offset_;
  }
  QuickLeave(const QuickLeave&) = delete;
  QuickLeave& operator=(const QuickLeave&) = delete;

 private:
  std::uint64_t top_offset_;
  std::uint64_t cursor_offset_;
};

}  // namespace vorn
