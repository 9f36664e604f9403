// Shift-F11 of the Hex view: the values stored at the cursor offered as distances to skip.
#pragma once

namespace vorn {

// Offers the byte, 16-bit and 32-bit values at the cursor (both byte orders, as far as the
// file reaches); the chosen one moves the cursor forward by that many bytes.
void skip_by_value_at_cursor();

}  // namespace vorn
