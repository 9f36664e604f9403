// The stand-in for the Text, Hex and Decode views until they are built: an empty view area
// that answers the mode-switch keys (Enter, Esc, F4, F10) and refuses every other key.
#pragma once

namespace vorn {

int unbuilt_view(int mode);

}  // namespace vorn
