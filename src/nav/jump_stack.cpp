/*
 * Keeps each file's stack of earlier places: entry 0 is the newest, and jump_top is the last used
 * index (-1 when empty). push_position first removes an equal place, so no place is held twice. It
 * then shifts every entry down and puts the current place in front, dropping the oldest when full.
 * pop_position restores the front place and rotates it to the last used slot, so repeated pops
 * cycle through the places without shortening the stack.
 */
#include "nav/jump_stack.h"

#include <algorithm>

#include "records/file_ring.h"
#include "records/program_state.h"
#include "view_services/view_position.h"
#include "ui/messages.h"

namespace vorn {
namespace {

// Places are compared on these five fields only; decode_bits and other fields are ignored.
bool same_place(const ViewPosition& a, const ViewPosition& b) {
  return a.top_offset == b.top_offset && a.cursor_offset == b.cursor_offset && a.match_offset == b.match_offset &&
         a.text_line_state == b.text_line_state && a.mode_index == b.mode_index;
}

// Takes out the first entry equal to `place`; later entries move up.
void remove_equal_entry(FileState& state, const ViewPosition& place) {
  auto& stack = state.jump_stack;
  // Only used entries are searched; with jump_top -1 the range is empty.
  const auto used_end = stack.begin() + (state.jump_top + 1);
  const auto equal = std::find_if(stack.begin(), used_end, [&](const ViewPosition& entry) { return same_place(entry, place); });
  if (equal == used_end) return;
  // Later entries move up one and the freed last slot is cleared.
  std::move(equal + 1, stack.end(), equal);
  stack.back() = ViewPosition{};
  --state.jump_top;
}

}  // namespace

void push_position() {
  FileState& state = current_file();
  const ViewPosition place = current_view_position(program.current_mode);
  remove_equal_entry(state, place);
  auto& stack = state.jump_stack;
  std::move_backward(stack.begin(), stack.end() - 1, stack.end());
  stack.front() = place;
  // When the stack was full the oldest entry fell off in the shift, so jump_top stays.
  if (state.jump_top < static_cast<int>(stack.size()) - 1) ++state.jump_top;
}

int pop_position(int mode) {
  FileState& state = current_file();
  // An empty stack beeps and keeps the mode given.
  if (state.jump_top < 0) {
    error_beep();
    return mode;
  }
  auto& stack = state.jump_stack;
  const ViewPosition place = stack.front();
  const int restored_mode = restore_view_position(place, mode);
  // The front entry is taken out, the rest move up, and the restored place goes to the last used
  // slot; jump_top does not change.
  std::move(stack.begin() + 1, stack.begin() + state.jump_top + 1, stack.begin());
  stack[static_cast<std::size_t>(state.jump_top)] = place;
  return restored_mode;
}

void clear_positions() {
  FileState& state = current_file();
  state.jump_stack = {};
  state.jump_top = -1;
}

}  // namespace vorn
