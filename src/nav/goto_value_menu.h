// The go-to-value menu (Shift-F10): the 16-, 32- and 64-bit values stored at the cursor, each
// offered as a place to go in the Hex or the Decode view.
#pragma once

namespace vorn {

// The mode to show the new cursor in (2 Hex, 3 Decode), 0 when nothing happened, -1 when the
// menu was left with Esc.
int goto_value_menu();

}  // namespace vorn
