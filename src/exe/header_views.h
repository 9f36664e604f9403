// The header views (F8 in the Hex and Decode views): the MZ header of the DOS program, its
// overlays or stub, and the PE header of a PE32 or PE32+ image (with its data directories and
// lists of its imports and exports), each a box with keys that jump to the places the header
// points at.
#pragma once

#include <cstdint>

namespace vorn {

// Runs the view of the current header kind, switching between the two on request. True when
// the cursor was moved (to a place the user chose); false when the view was left with Esc.
bool open_header_view();

}  // namespace vorn
