// The vector kernel of the anchor scan: for a stretch of 64-position words, one bit per
// position that tells whether the bytes at both anchors' offsets from it are among their
// choices. Checking two bytes at once leaves few positions to look at on any data, random
// bytes too (one in 65536 there, against one in 256 for one byte). AVX-512 does 64 positions at
// a time into mask registers where the processor has it, AVX2 32, SSE2 16 elsewhere (checked
// once, at run time).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

// One anchor: its offset in the run and the raw bytes that compare equal to its byte.
struct AnchorChoices {
  std::size_t offset = 0;
  std::array<std::uint8_t, 4> bytes{};  // unused entries repeat the first
  std::size_t count = 0;                // 1 to 4
};

inline constexpr std::size_t positions_per_word = 64;

// Sets bits[w] for w < words: bit i for the position from + 64 w + i. Reads from + offset up
// to 64 words on for each anchor. True when any position is marked, so that a stretch without
// marks (nearly every one) needs no walk through its words.
bool mark_anchor_pairs(const AnchorChoices& first, const AnchorChoices& second, const std::uint8_t* from,
                       std::size_t words, std::uint64_t* bits);

// The instruction sets the kernel is built for; `mark_anchor_pairs` takes the widest the
// processor has. The others stay reachable so that each can be checked on any machine.
enum class VectorWidth { sse2, avx2, avx512 };
bool vector_width_supported(VectorWidth width);
bool mark_anchor_pairs_with(VectorWidth width, const AnchorChoices& first, const AnchorChoices& second,
                            const std::uint8_t* from, std::size_t words, std::uint64_t* bits);

}  // namespace vorn
