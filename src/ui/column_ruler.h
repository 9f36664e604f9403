// The column ruler of the Text view: which text columns the view shows, with a mark every five
// columns and the number every ten.
#pragma once

#include <string>

namespace vorn {

// The ruler for a view `width` cells wide that is scrolled sideways by `scrolled` columns:
// "1<..+...10....+...20 ... 70....+.>79" for width 79 and no scroll.
std::string column_ruler(int width, int scrolled);

}  // namespace vorn
