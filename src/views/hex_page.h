// Drawing one page of the Hex view into the screen image.
#pragma once

#include "views/hex_layout.h"

namespace vorn {

// Draws the rows from the current file's top offset, sets its page_end, clears the rows below
// and shows the name and comment of the cursor's offset.
void draw_hex_page(const HexLayout& layout);

}  // namespace vorn
