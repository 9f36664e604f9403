// Calls from the name commands to whatever keeps the names beyond the run: told of each change
// the user makes, after the store has made it. Loading kept names back and closing the file
// tell nothing. The shell installs them; until then nothing is kept.
#pragma once

#include <cstdint>

#include "names/name_entry.h"

namespace vorn {

struct NameKeepingHooks {
  // The place (scope, address, kind) now holds `entry`, or nothing when it is null.
  void (*place_changed)(NameScope scope, std::uint64_t address, NameKind kind, const NameEntry* entry) = nullptr;
  // Entries of `scope` moved to other addresses.
  void (*scope_shifted)(NameScope scope) = nullptr;
  // The user cleared every name and comment.
  void (*all_cleared)() = nullptr;
};

extern NameKeepingHooks name_keeping_hooks;

}  // namespace vorn
