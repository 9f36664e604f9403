// SHA-256 of a byte stream fed in pieces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "state/sha256_blocks.h"

namespace vorn {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  // Whole blocks go through `blocks`: the fastest way the processor offers unless told.
  explicit Sha256(Sha256Blocks blocks = fastest_sha256_blocks()) : blocks_(blocks) {}
  void add(std::span<const std::uint8_t> bytes);
  // The digest of everything added; the hasher is used up afterwards.
  Sha256Digest finish();

 private:
  Sha256Blocks blocks_;
  Sha256State state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> block_{};
  std::size_t block_used_ = 0;
  std::uint64_t total_bytes_ = 0;
};

}  // namespace vorn
