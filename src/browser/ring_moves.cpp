/*
 * Moves around the file ring: adds names at its head, switches to an entry, steps to a neighbour
 * or to the next marked entry, empties the ring down to the current entry and sets or clears every
 * mark. Stepping and switching end in `restart_file`, which opens the new current entry.
 */
#include "browser/ring_moves.h"

#include <algorithm>

#include "console/keyboard.h"
#include "platform/posix_file.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "ui/messages.h"

namespace vorn {
namespace {

// Needs a non-empty ring and an index no lower than `-count`; with 5 entries, -1 wraps to 4 and 5
// wraps to 0.
int wrapped(int index) { return (index + file_ring.count) % file_ring.count; }

bool is_marked(int index) { return file_ring.entries[static_cast<std::size_t>(index)].marked != 0; }

// The next marked entry from the current one in `direction`, or the plain neighbour when no
// other entry is marked.
int neighbour(int direction) {
  // Visits every other entry once, in `direction`, and stops before coming back to the current
  // one.
  for (int index = wrapped(file_ring.current + direction); index != file_ring.current;
       index = wrapped(index + direction)) {
    if (is_marked(index)) return index;
  }
  return wrapped(file_ring.current + direction);
}

}  // namespace

bool add_to_ring(std::string_view name) {
  const std::string path = full_path(name);
  if (path.empty() || path.size() > longest_path) {
    show_message("File name too long");
    return false;
  }
  if (file_ring.count == 0) {
    program.file_start_marker = 0;
  } else {
    // When the ring is not empty, the new marker is `state_switch` itself or, if the old marker
    // was 4, `state_switch` with all its bits flipped.
    const std::uint8_t inverse = program.file_start_marker == 4 ? 0xFF : 0;
    program.file_start_marker = file_ring.state_switch ^ inverse;
  }
  const bool reuse_current = program.search_across_files && !program.match_seen && file_ring.count > 0;
  // While a search across files has no match yet, the current entry is overwritten instead of a
  // new head being inserted.
  FileState& state = reuse_current ? current_file() : insert_ring_head();
  state.set_name(path);
  state.marked = 0;
  state.earlier_run = 0;
  clear_navigation_record();
  return true;
}

void switch_to_ring_entry(int index) {
  move_to_ring_head(index);
  restart_file();
}

void step_ring_entry(int direction, int remove) {
  if (file_ring.count < 2) return;
  program.recovery_code = 2;
  // The new current entry is chosen before `remove` is dropped, so the removed entry can be the
  // one being left.
  file_ring.current = neighbour(direction);
  if (remove >= 0) remove_ring_entry(remove);
  replay_navigation();
  restart_file();
}

int keep_only_current_entry() {
  auto& entries = file_ring.entries;
  if (program.current_mode < 1) {
    // Every slot is reset, not only the counted ones, so no stale entry remains.
    std::ranges::fill(entries, FileState{});
    file_ring.count = 0;
    file_ring.current = 0;
    return -1;
  }
  // The current entry is moved to slot 0 before the other slots are reset, so it survives as the
  // only entry.
  if (file_ring.current != 0) std::swap(entries[0], entries[static_cast<std::size_t>(file_ring.current)]);
  std::fill(entries.begin() + 1, entries.end(), FileState{});
  file_ring.current = 0;
  file_ring.count = 1;
  return 0;
}

void mark_all_ring_entries(bool marked) {
  for (int index = 0; index < file_ring.count; ++index) {
    file_ring.entries[static_cast<std::size_t>(index)].marked = marked ? 1 : 0;
  }
}

}  // namespace vorn
