// The Text view: the file as lines of characters broken at the chosen line feed, wrapped at the
// view's width or unwrapped up to 296 columns with sideways scrolling.
#pragma once

namespace vorn {

// The mode function (mode 1).
int text_view(int mode);

// Registers the view's placements for show_offset.
void install_text_view();

}  // namespace vorn
