// The file history: the list of the files of the file ring with their view mode and cursor
// offset. It switches to another file (reopened at its saved mode and place), renames an
// entry, marks entries for Tab, removes one or all entries, or goes on to the file browser.
#pragma once

namespace vorn {

// Runs the history; `file_open` tells whether a file is being viewed. Choosing an entry other
// than the viewed file (or any entry when none is viewed) switches to it and does not return.
// Returns the selected index, also for Esc, and -1 when the ring has become empty.
int file_history(bool file_open);

}  // namespace vorn
