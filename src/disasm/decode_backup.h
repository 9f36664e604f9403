// Backing up in the Decode view: code has no marks where instructions start, so the start n
// instructions before an offset is found by decoding forward from a little earlier.
#pragma once

#include <cstdint>

namespace vorn {

// The start of the instruction `n` (at least 1) instructions before the one that holds
// `offset` (its first byte or one inside it), found by decoding forward from 15 x view_rows
// bytes before it (or from 0); 0 when fewer than `n` starts lie between.
// The result depends on where decoding started: this is how the view re-synchronises.
std::uint64_t back_up(std::uint64_t offset, int n);

}  // namespace vorn
