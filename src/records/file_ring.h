// The file ring: the files opened in this run, most recently opened first, each with its
// file state. Entries move as whole records; the current entry is the one shown.
#pragma once

#include <array>
#include <cstdint>

#include "records/file_state.h"

namespace vorn {

inline constexpr int file_ring_capacity = 24;

struct FileRing {
  std::int32_t current = 0;
  std::int32_t count = 0;
  std::array<FileState, file_ring_capacity> entries{};
  std::int32_t insert_mode = 0;   // status line: non-zero insert, 0 overwrite
  std::uint8_t state_switch = 0;  // 0xFF: a new entry keeps the current entry's view state
};

extern FileRing file_ring;

// The current file state: always entry `current` of the ring. Inline: the views ask for it
// for every byte they show.
inline FileState& current_file() { return file_ring.entries[static_cast<std::size_t>(file_ring.current)]; }

// Empties the ring and applies the built-in settings to its ring-wide fields.
void reset_file_ring();

// Puts a copy of the current entry (or an empty record when the ring is empty) at the head:
// the other entries move down by one and the 24th is dropped. The head becomes current.
FileState& insert_ring_head();

// Moves entry `index` to the head (entries before it move down by one) and makes it current.
void move_to_ring_head(int index);

// Removes entry `index`: later entries move up, the freed last entry is zero-filled, the
// current index follows its entry. Returns the index to select next.
int remove_ring_entry(int index);

}  // namespace vorn
