// The Hex view: offsets, hexadecimal values and characters, with a byte cursor.
#pragma once

#include <cstdint>

namespace vorn {

// The mode function (mode 2).
int hex_view(int mode);

// Sends the Hex view to `target`: the cursor there, its line half a page below the top.
void place_hex_page(std::uint64_t target);

// Registers the view's placement for show_offset.
void install_hex_view();

}  // namespace vorn
