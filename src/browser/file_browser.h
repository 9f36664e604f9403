// The file browser: a full-height list of one directory, to pick a file to open (F9 in the
// views), a name for an input line (pick mode) or a file when none could be shown. It sorts,
// filters, hides hidden files, walks directories and drives, stores four directories,
// deletes files and hands over to the file history. Its directory, order, filter and stored
// directories last for the whole run; while it runs the working directory is its directory.
#pragma once

#include <string>

namespace vorn {

// Runs the browser. With `pick` the full path of the chosen file is written there and nothing
// is opened; else a chosen file becomes the newest entry of the file ring and is opened (the
// call does not return then). Returns whether a file was chosen. `file_open` tells whether a
// file is being viewed (the history it hands over to needs to know).
bool browse(bool file_open, std::string* pick = nullptr);

// Puts the browser back to its start-up state (a new run in the same process).
void reset_file_browser();

}  // namespace vorn
