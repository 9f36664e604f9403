// A byte count as a short text with a unit: "1,500 K", "1,000 M".
#pragma once

#include <cstdint>

namespace vorn {

// The count in the largest unit (K, M, G, T, P, E) that leaves a quotient below 1024, with three
// decimals of the last remainder; "0 K" for 0. The text is in the formatted-text ring.
const char* size_text(std::uint64_t count);

}  // namespace vorn
