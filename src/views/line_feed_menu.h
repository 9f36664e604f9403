// The menu that chooses the line feed the Text view breaks lines at.
#pragma once

#include "records/file_state.h"

namespace vorn {

// Shows " Select "LineFeed" " with `current` selected; the chosen line feed, or `current` after
// Esc.
LineFeed choose_line_feed(LineFeed current);

}  // namespace vorn
