// The console on a headless backend, with no window left over from an earlier test.
#pragma once

#include <gtest/gtest.h>

#include "headless_run.h"
#include "ui/messages.h"

namespace vorn {

class UiTest : public ::testing::Test {
 protected:
  UiTest() { discard_windows(); }
  ~UiTest() override {
    discard_windows();
    quiet_detection = false;
    message_box_requested = false;
  }
  testing::HeadlessConsole console;
};

}  // namespace vorn
