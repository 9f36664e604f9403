// The Decode view: the file as x86 instructions, one per row, with the bytes of each and a byte
// cursor; the mode function of mode 3.
#pragma once

#include <cstdint>

namespace vorn {

// The mode function (mode 3).
int decode_view(int mode);

// Sends the Decode view to `target`: the cursor there, the top half a screen of instructions
// before it.
void place_decode_page(std::uint64_t target);

// Registers the view's placement for show_offset and sets its options to their start values.
void install_decode_view();

}  // namespace vorn
