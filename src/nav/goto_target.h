// Where a go-to goes: the typed text or a chosen value turned into a file offset.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

enum class GotoFailure { none, jump_out_of_file, offset_out_of_file, not_a_number };

struct GotoTarget {
  GotoFailure failure = GotoFailure::none;
  std::uint64_t offset = 0;
};

// The go-to text: "+n" / "-n" relative to the cursor, ".n" an image address, "n%" a
// percentage of the file, anything else an offset as displayed (the active base subtracted).
GotoTarget resolve_goto_text(std::string_view text, std::uint64_t cursor, std::uint64_t file_size,
                             std::int64_t base);

// A value chosen from a list: an image address while addresses are shown, else an offset as
// displayed.
GotoTarget resolve_goto_value(std::uint64_t value, std::uint64_t file_size, std::int64_t base);

// Shows the failure's message; on success remembers the place on the jump stack and moves the
// cursor. Returns true on success.
bool go_to(const GotoTarget& target);

// go_to of resolve_goto_value for the current file.
bool goto_value(std::uint64_t value);

}  // namespace vorn
