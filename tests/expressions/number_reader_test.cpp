#include <gtest/gtest.h>

#include <span>

#include "expressions/number_reader.h"

namespace vorn {
namespace {

constexpr std::size_t fails = ~std::size_t{0};
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

struct NumberCase {
  std::string_view text;
  unsigned radix;
  std::size_t end;  // position after the number, or `fails`
  std::uint64_t value;
};

// Runs `read` over every case; a failing case must fail, the others give position and value.
template <typename Unsigned>
void expect_numbers(std::span<const NumberCase> cases,
                    std::optional<std::size_t> (*read)(std::string_view, Unsigned&, unsigned)) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text [" << c.text << "] radix " << c.radix);
    Unsigned value = 12345;
    const std::optional<std::size_t> end = read(c.text, value, c.radix);
    if (c.end == fails) {
      EXPECT_FALSE(end.has_value());
      continue;
    }
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, c.end);
    EXPECT_EQ(value, c.value);
  }
}

TEST(ParseNumber, ReadsEverySyntaxAndFailsAtEveryLimit) {
  const NumberCase cases[] = {
      {"10", 16, 2, 0x10},
      {"10t", 16, 3, 10},
      {"101i", 16, 4, 5},
      {"17o", 16, 3, 15},
      {"0FFh", 16, 4, 255},
      {"10H", 16, 3, 16},
      {"0x1f", 16, 4, 31},
      {"0X1F+1", 10, 4, 31},     // the prefix overrides the radix argument
      {"0x10t", 16, 5, 10},      // and a suffix overrides the prefix
      {"1e", 16, 2, 30},         // e is a digit, not a suffix
      {"12bi", 16, 1, 1},        // binary digits stop at 2; the suffix is not reached
      {"10", 10, 2, 10},
      {"1f", 10, 1, 1},
      {"101", 2, 3, 5},
      {" 12", 16, 3, 0x12},
      {"-1", 16, 2, all_ones},
      {"+7)", 16, 2, 7},
      {"FFFFFFFFFFFFFFFF", 16, 16, all_ones},
      {"10000000000000000", 16, fails, 0},  // seventeen digits
      {"18446744073709551615t", 16, 21, all_ones},
      {"18446744073709551616t", 16, fails, 0},
      {"1`2", 16, 3, 0x1'0000'0002},
      {"1`2h", 16, 4, 0x1'0000'0002},
      {"1`", 16, 2, 0x1'0000'0000},
      {"FFFFFFFF`FFFFFFFF", 16, 17, all_ones},
      {"100000000`0", 16, fails, 0},  // high half over 32 bits
      {"-1`0", 16, fails, 0},
      {"1`100000000", 16, fails, 0},  // low half over 32 bits
      {"1`2", 10, 1, 1},              // no backtick form outside hexadecimal
      {"\"AB\"", 16, 4, 0x4142},
      {"\"a\\\"b\"+", 16, 6, 0x612262},
      {"\"\\\\\"", 16, 4, 0x5C},
      {"\"\xFF\"", 16, 3, 0xFF},
      {"\"\"", 16, 2, 0},
      {"\"12345678\"", 16, 10, 0x3132333435363738},
      {"\"123456789\"", 16, fails, 0},
      {"\"AB", 16, fails, 0},
      {"\"A\\", 16, fails, 0},
      {"xyz", 16, 0, 0},
      {"h", 16, 0, 0},
      {"0x", 16, 0, 0},
      {"", 16, 0, 0},
  };
  expect_numbers<std::uint64_t>(cases, parse_number);
}

TEST(ParseNumber32, HasThirtyTwoBitLimitsAndNoBacktickForm) {
  const NumberCase cases[] = {
      {"FFFFFFFF", 16, 8, 0xFFFF'FFFF},
      {"100000000", 16, fails, 0},
      {"4294967295t", 16, 11, 0xFFFF'FFFF},
      {"4294967296t", 16, fails, 0},
      {"-1", 10, 2, 0xFFFF'FFFF},
      {"1`2", 16, 1, 1},
      {"\"ABCD\"", 16, 6, 0x41424344},
      {"\"ABCDE\"", 16, fails, 0},
      {"300", 10, 3, 300},
  };
  expect_numbers<std::uint32_t>(cases, parse_number32);
}

}  // namespace
}  // namespace vorn
