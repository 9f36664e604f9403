/*
 * Hashes a byte stream with SHA-256: add buffers bytes into 64-byte blocks and hands runs of whole
 * blocks straight to the block function chosen at construction, and finish feeds the padding and
 * bit length through add itself before writing the state words out highest byte first.
 */
#include "state/sha256.h"

#include <algorithm>
#include <bit>

namespace vorn {
namespace {

std::uint32_t big_endian_word(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
         static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

// One block into the state.
void compress(Sha256State& state, const std::uint8_t* block) {
  std::array<std::uint32_t, 64> schedule{};
  for (std::size_t index = 0; index < 16; ++index) schedule[index] = big_endian_word(block + 4 * index);
  // Each later word mixes four earlier ones, so the schedule must be filled in order.
  for (std::size_t index = 16; index < 64; ++index) {
    const std::uint32_t before15 = schedule[index - 15];
    const std::uint32_t before2 = schedule[index - 2];
    const std::uint32_t sigma0 = std::rotr(before15, 7) ^ std::rotr(before15, 18) ^ (before15 >> 3);
    const std::uint32_t sigma1 = std::rotr(before2, 17) ^ std::rotr(before2, 19) ^ (before2 >> 10);
    schedule[index] = schedule[index - 16] + sigma0 + schedule[index - 7] + sigma1;
  }
  auto [a, b, c, d, e, f, g, h] = state;
  for (std::size_t index = 0; index < 64; ++index) {
    const std::uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
    const std::uint32_t choice = (e & f) ^ (~e & g);
    const std::uint32_t first = h + sum1 + choice + sha256_round_constants[index] + schedule[index];
    const std::uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
    const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    h = g;
    g = f;
    f = e;
    e = d + first;
    d = c;
    c = b;
    b = a;
    a = first + sum0 + majority;
  }
  const std::array<std::uint32_t, 8> added = {a, b, c, d, e, f, g, h};
  // Each result word is added to the state word it started from, wrapping modulo 2^32.
  for (std::size_t index = 0; index < 8; ++index) state[index] += added[index];
}

}  // namespace

void sha256_blocks_portable(Sha256State& state, const std::uint8_t* blocks, std::size_t count) {
  for (; count > 0; --count, blocks += 64) compress(state, blocks);
}

// Whole blocks are hashed where they lie; only a block's pieces split across calls are copied.
void Sha256::add(std::span<const std::uint8_t> bytes) {
  total_bytes_ += bytes.size();
  // Example: with 10 bytes buffered, 150 more fill the block with 54 and hash it, hash the next 64
  // where they lie, and keep the last 32 in the buffer.
  if (block_used_ > 0) {
    const std::size_t taken = std::min(bytes.size(), block_.size() - block_used_);
    std::copy_n(bytes.begin(), taken, block_.begin() + static_cast<std::ptrdiff_t>(block_used_));
    block_used_ += taken;
    bytes = bytes.subspan(taken);
    if (block_used_ < block_.size()) return;
    blocks_(state_, block_.data(), 1);
    block_used_ = 0;
  }
  const std::size_t whole = bytes.size() / block_.size();
  if (whole > 0) blocks_(state_, bytes.data(), whole);
  const std::span<const std::uint8_t> rest = bytes.subspan(whole * block_.size());
  std::copy(rest.begin(), rest.end(), block_.begin());
  block_used_ = rest.size();
}

Sha256Digest Sha256::finish() {
  // Taken before padding, since each add below also raises total_bytes_.
  const std::uint64_t bit_count = total_bytes_ * 8;
  const std::array<std::uint8_t, 1> end_mark = {0x80};
  add(end_mark);
  const std::array<std::uint8_t, 1> zero = {0};
  while (block_used_ != 56) add(zero);
  std::array<std::uint8_t, 8> length{};
  for (std::size_t index = 0; index < 8; ++index) length[index] = static_cast<std::uint8_t>(bit_count >> (56 - 8 * index));
  // The eight length bytes, highest first, complete the block, so add hashes it.
  add(length);
  Sha256Digest digest{};
  for (std::size_t index = 0; index < 8; ++index) {
    for (std::size_t byte = 0; byte < 4; ++byte) {
      digest[4 * index + byte] = static_cast<std::uint8_t>(state_[index] >> (24 - 8 * byte));
    }
  }
  return digest;
}

}  // namespace vorn
