#include "platform/terminal_modifiers.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

constexpr std::uint32_t num = control_key::num_lock;

TEST(TerminalModifiers, ChangesBecomeOneEventPerKey) {
  // Releasing Ctrl and Alt together: one release each, the state cleared step by step.
  EXPECT_EQ(modifier_change_events(control_key::left_ctrl | control_key::left_alt | num, num),
            (std::vector<KeyEvent>{{false, 0x11, 0x1D, 0, control_key::left_alt | num}, {false, 0x12, 0x38, 0, num}}));
  // Pressing the right-hand Ctrl reports the enhanced key.
  EXPECT_EQ(modifier_change_events(0, control_key::right_ctrl),
            (std::vector<KeyEvent>{{true, 0x11, 0x1D, 0, control_key::right_ctrl | control_key::enhanced}}));
  EXPECT_TRUE(modifier_change_events(control_key::shift | num, control_key::shift).empty());
}

TEST(TerminalModifiers, LinuxShiftStateBits) {
  EXPECT_EQ(linux_shift_state(1), control_key::shift);
  EXPECT_EQ(linux_shift_state(4 | 8), control_key::left_ctrl | control_key::left_alt);
  EXPECT_EQ(linux_shift_state(2), control_key::right_alt);
}

}  // namespace
}  // namespace vorn
