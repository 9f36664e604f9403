/*
 * Checks bm_prepare and bm_find against expected first-match positions, using byte spans and a
 * CompareTable that decides which bytes count as equal. first_match prepares a new SkipPattern for
 * each query and maps an empty result to the none sentinel. The fixed table covers edge cases and
 * 64-byte patterns, and a seeded random run compares every answer with std::search using the same
 * table-based equality.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "matching/skip_search.h"

namespace vorn {
namespace {

// The all-ones size_t stands for "no match", so a missing result and an expected position compare
// with one EXPECT_EQ.
constexpr std::size_t none = ~std::size_t{0};

// ASCII letters folded to upper case: enough to show a search without regard to case.
constexpr CompareTable ascii_upper = [] {
  // Starting from identity_compare keeps every other byte mapped to itself; only 'a'..'z' change,
  // e.g. table['b'] becomes 'B'.
  CompareTable table = identity_compare;
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  return table;
}();

// The span points into text without copying, so the viewed string must outlive its use; in
// first_match both views refer to strings alive for the whole call.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// bm_prepare must run before bm_find; a fresh SkipPattern per call keeps cases independent.
std::size_t first_match(std::string_view pattern, std::string_view buffer, const CompareTable& compare) {
  SkipPattern prepared;
  bm_prepare(prepared, bytes_of(pattern), compare);
  return bm_find(prepared, bytes_of(buffer)).value_or(none);
}

TEST(SkipSearch, FindsTheFirstMatch) {
  const std::string sixty_four(64, 'x');
  const std::string long_pattern = sixty_four + "!";  // the 65th byte is cut off
  struct Case {
    std::string pattern, buffer;
    std::size_t found;
    const CompareTable& compare = identity_compare;
  };
  // The last three rows show only 64 pattern bytes being searched: long_pattern is found at 1 in
  // "y" plus 64 x's plus "?", but 63 x's then "!" give none.
  const Case cases[] = {
      {"abc", "abcdef", 0},
      {"def", "abcdef", 3},
      {"abcdef", "abcdef", 0},
      {"abx", "abcdef", none},
      {"abcdefg", "abcdef", none},
      {"f", "abcdef", 5},
      {"", "abcdef", none},
      {"abc", "", none},
      {"aaab", "aaaaaab", 3},
      {"abab", "abaabababab", 3},
      {"abcab", "abcaxabcab", 5},
      {"ab", "abab", 0},
      {std::string("\xFF\x00", 2), std::string("\x00\xFF\xFF\x00", 4), 2},
      {"abc", "xxABCx", none},
      {"abc", "xxABCx", 2, ascii_upper},
      {"AbC", "xxaBcx", 2, ascii_upper},
      {sixty_four, "y" + sixty_four, 1},
      {long_pattern, "y" + sixty_four + "?", 1},
      {long_pattern, std::string(63, 'x') + "!", none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pattern [" << c.pattern << "] buffer [" << c.buffer << "]");
    EXPECT_EQ(first_match(c.pattern, c.buffer, c.compare), c.found);
  }
}

// Small alphabets make many partial matches; every answer must be the first true match.
TEST(SkipSearch, AgreesWithAPlainScanOnRandomData) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    const int alphabet = 2 + round % 3;
    auto random_text = [&](std::size_t length) {
      std::string text(length, 'a');
      // Roughly one draw in four adds 'A' - 'a', making an upper-case letter, so identity rounds
      // see differing cases and ascii_upper rounds must fold them.
      for (char& c : text) c = static_cast<char>('a' + random() % alphabet + (random() % 4 == 0 ? 'A' - 'a' : 0));
      return text;
    };
    // Length is 1..8, never empty, because std::search returns the start for an empty pattern
    // while the empty case above expects none.
    const std::string pattern = random_text(1 + random() % 8);
    const std::string buffer = random_text(random() % 64);
    // Alphabet follows round % 3 and the table round % 2, so every six rounds cover all six
    // pairings.
    const CompareTable& compare = round % 2 == 0 ? identity_compare : ascii_upper;
    auto same = [&](char a, char b) {
      return compare[static_cast<std::uint8_t>(a)] == compare[static_cast<std::uint8_t>(b)];
    };
    const auto expected = std::search(buffer.begin(), buffer.end(), pattern.begin(), pattern.end(), same);
    const std::size_t expected_position = expected == buffer.end() ? none : expected - buffer.begin();
    ASSERT_EQ(first_match(pattern, buffer, compare), expected_position) << pattern << " in " << buffer;
  }
}

}  // namespace
}  // namespace vorn
