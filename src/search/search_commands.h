// The search keys of the views: F7 opens the search window and searches, Shift-F7 (and
// Ctrl-Enter in the Decode view) searches on from the last match, the internal return key
// goes back to the saved hit position; a search through the command-line files goes on in the
// next file.
#pragma once

namespace vorn {

int search_command(int mode);
int search_next_command(int mode);
// The key a search through the listed files pushes: searches the file just opened from its
// start (going backward: from its end).
int continue_search_command(int mode);
int return_to_hit_command(int mode);

}  // namespace vorn
