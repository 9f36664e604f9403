// The view a file was left in (mode, place, offset base, translation table, Decode width) and
// its bookmarks, kept per file content: restored when the file is opened afresh, the view
// written when the file is closed and the bookmarks at each change.
#pragma once

#include "records/file_state.h"
#include "state/file_fingerprint.h"

namespace vorn {

// A new file state for the content `file`: what is kept for it replaces the defaults.
void restore_kept_view(FileState& state, const FileFingerprint& file);
// The open file is being closed: its view is written for its content.
void keep_open_file_view();
// The bookmarks of the open file changed.
void keep_open_file_bookmarks();

}  // namespace vorn
