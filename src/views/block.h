// The marked block of the current file: marked with the cursor in the Hex and Decode views,
// coloured by them, shown by the block-length indicator, and the range of the strings listing
// and of a search in block scope.
#pragma once

#include <cstdint>

namespace vorn {

// True when a block is marked or being marked and `offset` lies between its two ends
// (both included).
bool in_block(std::uint64_t offset);

// The * key: the first press starts marking at the cursor, the second fixes the block (its
// ends in order), the third removes it.
void mark_block_key();
// Ctrl-Keypad *: the whole file is the block.
void block_whole_file();
// Alt-Keypad *: moves the nearer end of a marked block to the cursor.
void extend_block();
// Stores the block state.
void set_block_state(std::uint8_t state);
// While marking, the block's end follows the cursor's last byte; the views call it before
// each draw.
void follow_cursor();

// The ends of the block as its users read them: the start on the file's UTF-16 parity, the
// smaller end first.
std::uint64_t block_first();
std::uint64_t block_last();
// The length from the smaller end to the larger, both included; even in UTF-16 mode.
std::uint64_t block_length_shown();

// Draws the block-length indicator at the right end of the bar row while a block is being
// marked, and while it is marked when the show-marked-block setting is 'Y'; otherwise gives
// its cells back to the key labels.
void draw_block_indicator();

}  // namespace vorn
