// The go-to command (F5): a typed offset, address, distance or percentage.
#pragma once

namespace vorn {

// Asks for the target and moves the cursor there; true when it moved.
bool goto_command();

}  // namespace vorn
