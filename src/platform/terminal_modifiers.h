// Key events for modifier keys that the terminal does not report by itself: the releases
// synthesised after a modified key (so the key bar returns to its plain layer) and the
// presses and releases seen by polling the Linux console's shift state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/console_backend.h"

namespace vorn {

// The Shift, Ctrl and Alt key events that turn the control state `before` into `after`,
// one event per key that changed, each carrying the state once that key has changed.
std::vector<KeyEvent> modifier_change_events(std::uint32_t before, std::uint32_t after);

// The control state of the Linux console's shift-state bits (1 Shift, 2 AltGr, 4 Ctrl,
// 8 Alt).
std::uint32_t linux_shift_state(int bits);

// The Shift, Ctrl and Alt bits of a control state.
inline constexpr std::uint32_t modifier_bits = control_key::shift | control_key::left_ctrl | control_key::right_ctrl |
                                               control_key::left_alt | control_key::right_alt;

}  // namespace vorn
