// Moving the Text view's page up and down by rows and by pages. A move down is refused (false,
// nothing moves) when the page already reaches the end of the file.
#pragma once

namespace vorn {

void move_text_row_up();
bool move_text_row_down();
void move_text_page_up();
bool move_text_page_down();

}  // namespace vorn
