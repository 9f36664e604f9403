// The Text view's horizontal scroll: the index of the first line column shown. It is kept in
// the file state (so that positions and bookmarks carry it) and mirrored for the status line.
#pragma once

#include <cstdint>

namespace vorn {

int text_column();
// Sets the column, held to 0 .. line length - view width.
void set_text_column(int column);
// Shows the file state's column on the status line again (another file, another mode).
void publish_text_column();

// The column that shows the right end of the text: the last column holding a non-space
// character in `last_used` (-1 for none) brought to the right edge; 0 while wrapped or when the
// text fits.
int end_column(int last_used);

// The column that brings a match found at `first_column` into view: 0 while wrapped or when it
// fits, else the match half a screen from the left edge.
int match_column(int first_column, std::uint32_t match_units);

}  // namespace vorn
