// The calculator window (Alt-=): an expression and its value as signed and unsigned decimal,
// binary, hexadecimal and characters. The last result stays for '$' everywhere.
#pragma once

namespace vorn {

// Runs the window until Esc.
void calculator();

// Lets the key filter open the calculator on Alt-=.
void install_calculator();

// Empties the input and the last result (a new run in the same process).
void reset_calculator();

}  // namespace vorn
