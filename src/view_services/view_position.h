// Taking and restoring the place shown in a view (top, cursor, last match, mode, width), as
// the jump stack, the bookmarks and the jump labels keep it.
#pragma once

#include "records/file_state.h"

namespace vorn {

// The place the current file shows in `mode` now.
ViewPosition current_view_position(int mode);

// Shows `position` again in the current file; a cursor past the end of the file sends
// Ctrl-End to the view. Returns the mode stored in the position.
int restore_view_position(const ViewPosition& position, int mode);

}  // namespace vorn
