// The hexadecimal digits of the listing beside the C library's formatting of the same numbers.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "disasm/hex_digits.h"

namespace vorn::testing {
namespace {

// Every digit in every position, both halves of each byte, and the edges of the range.
TEST(HexDigits, MatchTheLibraryFormattingForEveryDigitAndCount) {
  constexpr std::array<std::uint32_t, 20> values = {0, 1, 9, 0xA, 0xF, 0x10, 0x9A, 0xFF, 0x1234'5678, 0x89AB'CDEF,
                                                    0xFEDC'BA98, 0x7654'3210, 0xFFFF'FFFF, 0x8000'0000, 0x0F0F'0F0F,
                                                    0xF0F0'F0F0, 0xA5A5'5A5A, 0x9999'AAAA, 0x0000'FFFF, 0xFFFF'0000};
  for (const std::uint32_t value : values) {
    for (int count = 1; count <= 8; ++count) {
      std::array<char, 16> stored;
      stored.fill('#');
      const char* end = store_hex_digits(value, count, stored.data());
      std::array<char, 16> expected{};
      std::snprintf(expected.data(), expected.size(), "%08X", value);
      EXPECT_EQ(end - stored.data(), count);
      EXPECT_EQ(std::string(stored.data(), static_cast<std::size_t>(count)), std::string(expected.data() + 8 - count))
          << std::hex << value << " " << count;
      EXPECT_EQ(stored[8], '#') << "nothing past the eight stored bytes";
    }
  }
}

}  // namespace
}  // namespace vorn::testing
