// A console taken over by the headless backend and a file opened the way the main loop opens
// it, for tests of the file layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "shell/command_line.h"
#include "records/file_ring.h"
#include "shell/main_loop.h"
#include "records/program_state.h"
#include "shell/run_program.h"
#include "file/file_context.h"
#include "acting_backend.h"
#include "temp_files.h"

namespace vorn {

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_records();
    ASSERT_EQ(take_over_console(backend), "");
    program.console_ready = true;
  }
  void TearDown() override {
    close_file();
    give_back_console();
  }

  void open(const std::string& path) {
    add_to_ring(path);
    start_file();
  }

  // A typed character, as the console reports it.
  void type(char character) {
    backend.queue_event(KeyEvent{true, 0, 0, static_cast<std::uint8_t>(character), 0});
  }

  // The screen row as text (CP866 bytes; the tests use ASCII).
  std::string screen_row(int row) const { return backend.cp866_row(row); }

  bool screen_shows(std::string_view text) const {
    for (int row = 0; row < backend.presented_size().rows; ++row) {
      if (screen_row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  testing::ActingBackend backend{{80, 25}};
  testing::TempDir dir;
};

}  // namespace vorn
