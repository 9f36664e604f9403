// The search keys of the views: F7 opens the search window and searches, Shift-F7 (and Enter
// in the Decode view) searches on from the last match, the internal return key goes back to
// the saved hit position.
#pragma once

namespace vorn {

int search_command(int mode);
int search_next_command(int mode);
int return_to_hit_command(int mode);

}  // namespace vorn
