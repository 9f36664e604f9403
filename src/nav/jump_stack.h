// The jump stack: earlier places of the current file to go back to (Backspace, and '0' in the
// Hex and Decode views). Going back rotates the stack, so repeated presses cycle through it.
#pragma once

namespace vorn {

// Remembers the current place (an equal entry already there is taken out first).
void push_position();
// Goes back to the most recent place; returns its mode, or `mode` with a beep when empty.
int pop_position(int mode);
void clear_positions();

}  // namespace vorn
