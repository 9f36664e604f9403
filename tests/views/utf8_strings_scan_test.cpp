// The strings of UTF-8 text: letters of two to four bytes belong to a string, the minimum length
// counts characters, and where the pieces are cut changes nothing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "views/utf8_strings_scan.h"

namespace vorn {
namespace {

using Found = std::tuple<std::uint64_t, int, std::string>;  // offset, length in characters, text

std::array<bool, 256> ascii_members() {
  std::array<bool, 256> members{};
  for (int c = 0x20; c <= 0x7D; ++c) members[static_cast<std::size_t>(c)] = c != 0x5E && c != 0x60;
  return members;
}

std::vector<Found> scan_utf8(std::string_view text, const std::vector<std::size_t>& cuts = {}, int min_length = 4) {
  const std::array<bool, 256> members = ascii_members();
  StringStore store;
  Utf8StringScanner scanner(store, min_length, members);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    scanner.scan_piece(std::span(bytes + from, cut - from), from);
    from = cut;
  }
  scanner.scan_piece(std::span(bytes + from, text.size() - from), from);
  scanner.finish();
  std::vector<Found> found;
  for (std::size_t i = 0; i < store.size(); ++i) {
    found.emplace_back(store[i].offset, store[i].length, std::string(store[i].text_view()));
  }
  return found;
}

TEST(Utf8StringScanner, LettersOfEveryLengthMakeStringsCountedInCharacters) {
  using namespace std::string_literals;
  const std::string text = "\x01Привет мир\x01"s  // 0x01: 10 characters in 19 bytes
                           "日本語テキスト\x01"s   // 0x15: 7 characters in 21 bytes
                           "АБВ\x01"s              // 0x2B: 3 characters in 6 bytes: too short
                           "Grüße\0"s              // 0x32: 5 characters and the zero after them
                           "𝔘𝔫𝔦𝔠\x01"s            // 0x3A: 4 letters of 4 bytes
                           "abcd—efgh\x01"s        // 0x4B: the dash is no letter
                           "ab\xD0" "cd\x01"s      // 0x57: a cut sequence ends the run
                           "wxy\xC0\xAF" "z\xED\xA0\x80" "ab\x01"s;  // 0x5D: overlong, surrogate
  EXPECT_EQ(scan_utf8(text), (std::vector<Found>{{0x01, 10, "Привет мир"},
                                                  {0x15, 7, "日本語テキスト"},
                                                  {0x32, 6, "Grüße"},
                                                  {0x3A, 4, "𝔘𝔫𝔦𝔠"},
                                                  {0x4B, 4, "abcd"},
                                                  {0x52, 4, "efgh"}}));
  EXPECT_EQ(scan_utf8("\x01" "АБВ\x01", {}, 3), (std::vector<Found>{{1, 3, "АБВ"}}));
  // A sequence the range cuts off at its end is no letter.
  EXPECT_EQ(scan_utf8("abcd\xE6\x97"), (std::vector<Found>{{0, 4, "abcd"}}));
}

// The text keeps whole characters, at most 1,024 bytes of them; the length counts them all.
TEST(Utf8StringScanner, LongTextsAreCutBetweenCharacters) {
  std::string text = "a";
  for (int i = 0; i < 600; ++i) text += "я";
  const std::vector<Found> found = scan_utf8(text);
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(std::get<1>(found[0]), 601);
  EXPECT_EQ(std::get<2>(found[0]), text.substr(0, 1023));
}

TEST(Utf8StringScanner, PieceBordersChangeNothing) {
  std::mt19937 random(6);
  const std::array<std::string_view, 9> pieces = {"а", "日", "𝔘", "a", "—", "\xD0", std::string_view("\0", 1), "\x01", "Я"};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const std::size_t count = random() % 400 + 1;
    for (std::size_t i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    const std::vector<Found> whole = scan_utf8(text);
    std::vector<std::size_t> cuts;
    for (std::size_t at = random() % 5 + 1; at < text.size(); at += random() % 9 + 1) cuts.push_back(at);
    EXPECT_EQ(scan_utf8(text, cuts), whole) << "round " << round;
  }
}

}  // namespace
}  // namespace vorn
