// The options of the Decode view that hold for every file during a run: the display options
// of the instruction text, the NOP-run option, the width of the bytes column, and the count of
// Ctrl-F1 presses in a row that decides when the width becomes automatic.
#pragma once

#include <cstdint>

namespace vorn {

inline constexpr int max_bytes_width = 15;

struct DecodeOptions {
  bool short_numbers = true;
  bool signed_immediates = false;
  bool signed_displacements = true;
  bool nop_runs = true;
  int bytes_width = max_bytes_width;  // 0..15 instruction bytes per line; 0: no byte cursor
  int width_presses = 0;              // consecutive Ctrl-F1 presses
};

extern DecodeOptions decode_options;

// The start values from the built-in settings, the automatic width among them.
void reset_decode_options();

// The option bits for the decoder: the display options, VxD calls in PE files and the
// address display when it applies.
std::uint32_t decoder_option_bits();

// Ctrl-F1: 16 -> 32 -> 64 -> 16 with the automatic width off; every fourth press in a row switches the
// automatic width on instead. Any other key ends the row.
void switch_instruction_width();
void end_width_presses();

// With the automatic width on, the width of the file's region at `offset`.
void follow_automatic_width(std::uint64_t offset);

// Ctrl-Left and Ctrl-Right: the bytes column one narrower or wider, modulo 16.
void change_bytes_width(int step);

}  // namespace vorn
