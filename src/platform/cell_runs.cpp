/*
 * Copies each run's cells from the full image into picture at the same row-major index, first
 * making picture a blank image of columns by rows when its size differs.
 */
#include "platform/cell_runs.h"

#include <algorithm>

namespace vorn {

void copy_cell_runs(std::span<const ScreenCell> cells, ConsoleSize size, std::span<const CellRun> runs,
                    std::vector<ScreenCell>& picture) {
  const auto total = static_cast<std::size_t>(size.columns) * static_cast<std::size_t>(size.rows);
  if (picture.size() != total) picture.assign(total, ScreenCell{});
  for (const CellRun& run : runs) {
    if (run.row < 0 || run.row >= size.rows || run.column < 0 || run.column >= size.columns) continue;
    const auto start = static_cast<std::size_t>(run.row) * static_cast<std::size_t>(size.columns) +
                       static_cast<std::size_t>(run.column);
    // A run is cut at its row's end: column 75 of 80 with count 10 copies 5; a negative count
    // copies none.
    const auto count = static_cast<std::size_t>(std::clamp(run.count, 0, size.columns - run.column));
    if (start + count > cells.size()) continue;
    std::copy_n(cells.begin() + static_cast<std::ptrdiff_t>(start), count,
                picture.begin() + static_cast<std::ptrdiff_t>(start));
  }
}

}  // namespace vorn
