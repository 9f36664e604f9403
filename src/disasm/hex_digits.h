// Upper-case hexadecimal digits eight at a time: the nibbles of a 32-bit number are spread into
// the bytes of a word and turned into digits by arithmetic, without a loop or a table. Every
// address, byte and number of a listing is written through here.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vorn {

static_assert(std::endian::native == std::endian::little, "the digits are stored as a little-endian word");

// The eight digits of value, most significant first, as the bytes of a word in memory order.
constexpr std::uint64_t eight_hex_digits(std::uint32_t value) {
  constexpr std::uint64_t low_bytes = 0x0000'00FF'0000'00FF;
  constexpr std::uint64_t low_nibbles = 0x000F'000F'000F'000F;
  constexpr std::uint64_t each_byte = 0x0101'0101'0101'0101;
  // The upper half first in memory, then within each half the upper byte, then the upper nibble.
  std::uint64_t x = value >> 16 | std::uint64_t{value & 0xFFFF} << 32;
  x = (x >> 8 & low_bytes) | (x & low_bytes) << 16;
  x = (x >> 4 & low_nibbles) | (x & low_nibbles) << 8;
  // A nibble of 10 or more carries into bit 4 when 6 is added: those bytes are letters.
  const std::uint64_t letters = (x + 6 * each_byte) >> 4 & each_byte;
  return x + '0' * each_byte + letters * ('A' - '0' - 10);
}

// Stores the last `count` (1..8) digits of value at `to` and returns the position after them.
// Eight bytes are stored whatever the count: `to` must have room for them.
inline char* store_hex_digits(std::uint32_t value, int count, char* to) {
  const std::uint64_t digits = eight_hex_digits(value << (4 * (8 - count)));
  std::memcpy(to, &digits, sizeof digits);
  return to + count;
}

}  // namespace vorn
