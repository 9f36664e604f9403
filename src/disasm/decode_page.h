// Drawing the Decode screen: one instruction per row from the top offset, the line table and
// the page end, the jump labels and their target marks.
#pragma once

namespace vorn {

// Draws the rows from the current file's top offset and records them in decode_line_table
// and the file state's page_end.
void draw_decode_page();

}  // namespace vorn
