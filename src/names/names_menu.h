// The names menu: every name and comment in a full-screen list, from one of the three indexes,
// names, comments or both, filtered by a pattern; Enter jumps to the selected entry, F6 shifts
// the entries of a scope from it on, F8 clears them all. Its choices last for the whole run.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

// The file offset to go to, or all ones for none.
std::uint64_t names_menu(std::uint64_t cursor_offset);

// The menu's source, mode, filter and scroll as at start-up, and the file's symbols shown and
// demangled.
void reset_names_menu();

// The text of a shift answer as a distance: a signed number, or after "=" a target (0: the
// cursor's place) that the distance leads `from` to. `cursor_place` is all ones when the
// cursor has no place in the scope. False for a text that is no number.
struct ShiftAnswer {
  bool valid = false;
  bool to_target = false;
  std::uint64_t value = 0;  // the distance (two's complement), or the target
};
ShiftAnswer read_shift_answer(std::string_view text);

}  // namespace vorn
