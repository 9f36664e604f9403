// The mode loop: the function of the current mode runs until it answers another mode; 0
// ends the program.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

using ModeFunction = int (*)(int mode);

inline constexpr int text_mode = 1;
inline constexpr int hex_mode = 2;
inline constexpr int decode_mode = 3;

// Index 0 is the error entry (a corrupt file state), 1 Text, 2 Hex, 3 Decode.
extern const std::array<ModeFunction, 4> mode_table;

// Opens the current entry of the file ring and prepares the views.
void start_file();
// Runs the mode loop for the current file; ends only by a jump or the program's exit.
[[noreturn]] void run_mode_loop();

}  // namespace vorn
