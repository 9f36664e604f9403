// Moves between the entries of the file ring: switching to an entry, stepping to the next or
// previous one (only over marked entries when some are marked), keeping only the current one.
// Switching ends in a restart that opens the new current entry.
#pragma once

#include <string_view>

namespace vorn {

// Puts `name` at the head of the file ring with its full path, as a copy of the current entry
// (or, while a search across the listed files has found nothing yet, in the current entry's
// place); the view state copied is kept or reset as the state switch says.
// A name whose full path is longer than a path can be is refused with "File name too long" and
// the ring is left as it was: false.
bool add_to_ring(std::string_view name);

// Entry `index` moves to the head of the ring, becomes current and is opened.
[[noreturn]] void switch_to_ring_entry(int index);

// With 2 or more entries: steps by `direction` (+1 or -1) to the neighbour, or to the next
// marked entry when another entry is marked; removes entry `remove` (-1: none); replays the
// Shift movements of the navigation record in the new file and opens it. Returns with fewer
// than 2 entries.
void step_ring_entry(int direction, int remove);

// Drops every entry but the current one, which becomes entry 0; returns 0. Before any mode
// has run (a recovery at start-up) every entry is dropped and the answer is -1.
int keep_only_current_entry();

// Sets the mark of every entry.
void mark_all_ring_entries(bool marked);

}  // namespace vorn
