// The keys that name places from the views: a name or comment at the cursor, a local name for
// the address the doubleword at the cursor holds, and the display switch of the Decode view.
#pragma once

#include <cstdint>

#include "names/name_entry.h"

namespace vorn {

// Edits the name or comment of the place of `offset` (local at its image address while
// addresses are shown as such, else global) in an input line; an empty text deletes it.
void edit_name_at_offset(std::uint64_t offset, NameKind kind);
// Edits the local name of the address that the slot at `offset` holds (a doubleword in PE32 and
// ELF32, a quadword in PE32+ and ELF64); beeps for a file without image addresses or without
// the slot's bytes there.
void name_address_at(std::uint64_t offset);
// Edits the entry of `kind` at a place, reporting what the store refuses.
void edit_name_entry(NameScope scope, std::uint64_t address, NameKind kind);

}  // namespace vorn
