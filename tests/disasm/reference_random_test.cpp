// The decoder against an independent decoder on a large stream of random byte sequences whose
// first bytes are biased towards prefixes and the escapes of every opcode map.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "reference_decoder.h"

namespace vorn::testing {
namespace {

constexpr std::array<std::uint8_t, 12> prefix_bytes = {0x66, 0x67, 0xF2, 0xF3, 0xF0, 0x26,
                                                       0x2E, 0x36, 0x3E, 0x64, 0x65, 0x9B};

// Prefixes (sometimes), then in 64-bit code a REX prefix (mostly), then an opcode of one of the
// maps, then random bytes.
std::array<std::uint8_t, instruction_buffer_size> biased_sequence(std::mt19937& random, int mode) {
  std::array<std::uint8_t, instruction_buffer_size> bytes;
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  std::size_t pos = 0;
  while (random() % 4 == 0 && pos < 4) bytes[pos++] = prefix_bytes[random() % prefix_bytes.size()];
  if (mode == 64 && random() % 4 != 0) bytes[pos++] = static_cast<std::uint8_t>(0x40 + random() % 16);
  switch (random() % 10) {
    case 0: case 1: case 2: case 3: break;  // one-byte map
    case 4: bytes[pos] = static_cast<std::uint8_t>(0xD8 + random() % 8); break;
    case 5: case 6: bytes[pos] = 0x0F; break;
    case 7: bytes[pos] = 0x0F; bytes[pos + 1] = 0x38; break;
    case 8: bytes[pos] = 0x0F; bytes[pos + 1] = 0x3A; break;
    default: bytes[pos] = 0x0F; bytes[pos + 1] = 0x01; bytes[pos + 2] |= 0xC0; break;
  }
  return bytes;
}

TEST(ReferenceDecoder, AgreesOnRandomOpcodeBiasedSequences) {
  std::mt19937 random(20261213);
  std::map<std::string, std::string> differences;  // first example of each kind
  int compared = 0;
  int differing = 0;
  constexpr std::array<int, 3> modes = {32, 16, 64};
  for (int i = 0; i < 600000; ++i) {
    const int mode = modes[static_cast<std::size_t>(i) % modes.size()];
    const auto bytes = biased_sequence(random, mode);
    const Comparison c = compare_with_reference(bytes, mode);
    if (!c.compared) continue;
    ++compared;
    if (c.agrees) continue;
    ++differing;
    differences.try_emplace(c.opcode_key, c.description);
  }
  EXPECT_GT(compared, 450000);
  EXPECT_EQ(differing, 0);
  int shown = 0;
  for (const auto& [key, description] : differences) {
    if (++shown > 150) break;
    ADD_FAILURE() << description;
  }
}

}  // namespace
}  // namespace vorn::testing
