// The mode menu (F4): Text, Hex or Decode, chosen from a list or with F1..F4.
#pragma once

namespace vorn {

// Returns the chosen mode, the next one for F4, or `mode` itself for Esc.
int run_mode_menu(int mode);

}  // namespace vorn
