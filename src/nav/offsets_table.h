// The offsets table (Shift-F9): the file read as a list of 16-, 32- or 64-bit values from the
// cursor's element on, each one a place to go.
#pragma once

namespace vorn {

// Runs the table; returns the mode to continue in, or 0 when it was left without a choice.
int offsets_table(int mode);

// Forgets the element size and alignment kept between uses (a new run in the same process).
void reset_offsets_table();

}  // namespace vorn
