// The keys that leave a mode: Enter steps Text -> Hex -> Decode -> Text, Esc and F10 end the
// program, F4 offers the mode menu.
#pragma once

#include <cstdint>

namespace vorn {

// True when Esc may end the program (asks "Really quit" when the settings say so).
bool confirm_quit();

// The next mode for a mode-switch key pressed in `mode`, or -1 when `key` is not one.
int mode_switch_key(std::uint16_t key, int mode);

}  // namespace vorn
