// The marked block of the current file, as the views colour it.
#pragma once

#include <cstdint>

namespace vorn {

// True when a block is marked or being marked and `offset` lies between its two ends
// (both included).
bool in_block(std::uint64_t offset);

}  // namespace vorn
