#include "views/block.h"

#include <algorithm>

#include "records/file_ring.h"

namespace vorn {

bool in_block(std::uint64_t offset) {
  const FileState& state = current_file();
  if (state.block_state == 0) return false;
  const auto [low, high] = std::minmax(state.block_start, state.block_end);
  return low <= offset && offset <= high;
}

}  // namespace vorn
