/*
 * Keeps the global file ring, a fixed array of 24 file states. New entries are pushed at the head,
 * an entry can be rotated to the head, and a removal closes the gap behind it. Each function keeps
 * `current` on the entry it means.
 */
#include "records/file_ring.h"

#include <algorithm>
#include <cstring>

#include "records/settings.h"

namespace vorn {

FileRing file_ring;

// The length check comes before the buffer is touched, so a rejected name leaves the old one.
// Zero-filling first leaves at least one trailing NUL, which name() stops at.
bool FileState::set_name(std::string_view name) {
  if (name.size() > longest_path) return false;
  file_name.fill(0);
  std::memcpy(file_name.data(), name.data(), name.size());
  return true;
}

void reset_file_ring() {
  file_ring = FileRing{};
  file_ring.insert_mode = settings.ring_insert;
  file_ring.state_switch = is_on(settings.inherit_view) ? 0xFF : 0;
}

FileState& insert_ring_head() {
  auto& entries = file_ring.entries;
  // The copy is taken before the shift, because current_file() refers to an entry that moves.
  const FileState copy = file_ring.count > 0 ? current_file() : FileState{};
  std::move_backward(entries.begin(), entries.end() - 1, entries.end());
  entries[0] = copy;
  file_ring.current = 0;
  file_ring.count = std::min(file_ring.count + 1, file_ring_capacity);
  return entries[0];
}

void move_to_ring_head(int index) {
  auto& entries = file_ring.entries;
  // Rotating [0, index+1) about `index` turns A B C, with index 2, into C A B.
  std::rotate(entries.begin(), entries.begin() + index, entries.begin() + index + 1);
  file_ring.current = 0;
}

int remove_ring_entry(int index) {
  auto& entries = file_ring.entries;
  std::move(entries.begin() + index + 1, entries.begin() + file_ring.count, entries.begin() + index);
  --file_ring.count;
  entries[static_cast<std::size_t>(file_ring.count)] = FileState{};
  if (index < file_ring.current) --file_ring.current;
  // Removing the last entry of 3 (index 2) leaves count 2 and returns 1. Emptying the ring returns
  // -1.
  return index == file_ring.count ? index - 1 : index;
}

}  // namespace vorn
