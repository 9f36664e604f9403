// The eight bookmarks of each mode, kept in the file state.
#pragma once

namespace vorn {

// '+': the view position into the lowest empty slot of the mode's set.
void store_bookmark(int mode);
// Alt-1..Alt-8 (slot 0..7), and '-' for the current one (slot -1).
void go_to_bookmark(int mode, int slot);
// Alt--: the current bookmark of the mode is removed.
void delete_current_bookmark(int mode);
// Alt-0: the bookmarks of all three modes are removed.
void clear_bookmarks();

}  // namespace vorn
