// The information screen, shown while Ctrl and Alt are held: the open file, its size, the
// block, the system and its free memory; in the Text view also the column ruler.
#pragma once

namespace vorn {

// Shows the window and returns once Ctrl or Alt is released.
void show_information_screen();

}  // namespace vorn
