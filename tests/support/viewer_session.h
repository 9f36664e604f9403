// The console taken over by a headless backend and one file opened the way the main loop opens
// it, for benchmarks and tests that drive a view's functions directly.
#pragma once

#include <string>

#include "console/screen.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"
#include "records/program_state.h"
#include "shell/run_program.h"
#include "file/file_context.h"
#include "platform/headless_backend.h"

namespace vorn::testing {

class ViewerSession {
 public:
  ViewerSession(ConsoleSize size, const std::string& path) : backend_(size) {
    reset_records();
    take_over_console(backend_);
    program.console_ready = true;
    add_to_ring(path);
    start_file();
  }
  ~ViewerSession() {
    close_file();
    give_back_console();
  }
  ViewerSession(const ViewerSession&) = delete;
  ViewerSession& operator=(const ViewerSession&) = delete;

 private:
  HeadlessBackend backend_;
};

}  // namespace vorn::testing
