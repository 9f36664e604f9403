// Copying stretches of rows between screen images: how a backend takes in a partial update.
#pragma once

#include <span>
#include <vector>

#include "platform/console_backend.h"

namespace vorn {

// Copies the cells of `runs` from `cells` (a whole image of `size`) into `picture` at the same
// places. A picture of another size first becomes a blank one of `size`; the parts of runs
// that fall outside the image are left out.
void copy_cell_runs(std::span<const ScreenCell> cells, ConsoleSize size, std::span<const CellRun> runs,
                    std::vector<ScreenCell>& picture);

}  // namespace vorn
