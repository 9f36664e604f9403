// Jump labels of the Decode view: each jump, call or referenced address on the screen gets a
// label character; typing it follows the jump. The table is rebuilt with every Decode page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "records/file_state.h"

namespace vorn {

inline constexpr int max_jump_labels = 35;

struct JumpLabelTable {
  std::array<ViewPosition, max_jump_labels> entries{};
  int count = 0;
};

extern JumpLabelTable jump_labels;
// Set while the Decode view decodes backwards to find instruction starts: no labels then.
extern bool jump_labels_frozen;

// The marker a label adds to its instruction line: " --", an arrow and the label character,
// or " --X" for a jump past the end of the file.
struct JumpMarker {
  int index = -1;
  std::array<char, 8> text{};
  std::size_t length = 0;
};

void clear_jump_labels();

// The label of `target` for an instruction at `instruction_offset`; `kind` is the mode the
// label opens: 3 (Decode) for code, 2 (Hex) for data.
JumpMarker add_jump_label(int kind, std::uint64_t target, std::uint64_t instruction_offset);

// Follows the label typed as `key` (Latin letters also from the Russian layout); '0' goes back
// on the jump stack. Returns the mode to continue in.
int follow_label(std::uint16_t key);

// Draws the label characters in the last column of the lines whose start is a target.
void show_target_marks(std::span<const std::uint64_t> line_starts, std::uint64_t page_end);

}  // namespace vorn
