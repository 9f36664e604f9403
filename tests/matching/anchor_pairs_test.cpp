// The vector kernel against its definition: a position is marked exactly when the bytes at both
// anchors' offsets are among their choices, for every shape of anchor the scan makes (one byte,
// two cases one bit apart, two cases further apart, four choices), every byte value and each
// instruction set the processor has; the kernel says whether it marked anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "matching/anchor_pairs.h"

namespace vorn {
namespace {

AnchorChoices anchor(std::size_t offset, std::initializer_list<std::uint8_t> choices) {
  AnchorChoices made;
  made.offset = offset;
  made.count = choices.size();
  std::ranges::copy(choices, made.bytes.begin());
  std::fill(made.bytes.begin() + static_cast<std::ptrdiff_t>(choices.size()), made.bytes.end(), *choices.begin());
  return made;
}

constexpr std::array widths = {VectorWidth::sse2, VectorWidth::avx2, VectorWidth::avx512};

bool among(const AnchorChoices& choices, std::uint8_t byte) {
  return std::find(choices.bytes.begin(), choices.bytes.begin() + static_cast<std::ptrdiff_t>(choices.count), byte) !=
         choices.bytes.begin() + static_cast<std::ptrdiff_t>(choices.count);
}

TEST(AnchorPairsTest, MarksExactlyThePositionsWhereBothAnchorsHold) {
  const AnchorChoices shapes[] = {
      anchor(0, {'q'}),             // one byte
      anchor(0, {'Q', 'q'}),        // an ASCII letter: one bit apart
      anchor(0, {0x80, 0xA0}),      // a Cyrillic letter one bit apart
      anchor(0, {0x90, 0xE0}),      // a Cyrillic letter three bits apart
      anchor(0, {'K', 'k', 0x8A, 0xAA}),  // four choices
      anchor(0, {'-'}),
  };
  std::mt19937 random(3);
  constexpr std::size_t words = 48;
  std::vector<std::uint8_t> buffer(words * positions_per_word + 8);
  for (const AnchorChoices& first_shape : shapes) {
    for (const AnchorChoices& second_shape : shapes) {
      AnchorChoices first = first_shape;
      AnchorChoices second = second_shape;
      first.offset = 1;
      second.offset = 5;
      // Every byte value, the choices often and their one-bit neighbours, so that marks are
      // common and near misses too.
      for (std::uint8_t& byte : buffer) {
        const auto pick = random() % 4;
        const AnchorChoices& near = random() % 2 ? first : second;
        const std::uint8_t choice = near.bytes[random() % near.count];
        byte = pick == 0 ? choice
               : pick == 1 ? static_cast<std::uint8_t>(choice ^ (1U << (random() % 8)))
                           : static_cast<std::uint8_t>(random());
      }
      for (const VectorWidth width : widths) {
        if (!vector_width_supported(width)) continue;
        std::vector<std::uint64_t> bits(words, ~std::uint64_t{0});
        const bool any = mark_anchor_pairs_with(width, first, second, buffer.data(), words, bits.data());
        bool any_wanted = false;
        for (std::size_t p = 0; p < words * positions_per_word; ++p) {
          const bool wanted = among(first, buffer[p + first.offset]) && among(second, buffer[p + second.offset]);
          const bool marked = (bits[p / positions_per_word] >> (p % positions_per_word)) & 1U;
          any_wanted = any_wanted || wanted;
          ASSERT_EQ(marked, wanted) << "position " << p << " first " << int{first.bytes[0]} << " second "
                                    << int{second.bytes[0]} << " width " << static_cast<int>(width);
        }
        ASSERT_EQ(any, any_wanted) << "width " << static_cast<int>(width);
      }
    }
  }
}

// A stretch without a single mark says so, in each width: the scan then skips its words.
TEST(AnchorPairsTest, AStretchWithoutMarksIsReportedEmpty) {
  const AnchorChoices first = anchor(3, {'N'});
  const AnchorChoices second = anchor(9, {'-'});
  constexpr std::size_t words = 64;
  std::vector<std::uint8_t> buffer(words * positions_per_word + 16, 'N');
  // One '-' nine bytes after an 'N' only in the last position's reach: marked once, at the end.
  buffer[(words * positions_per_word - 1) + second.offset] = '-';
  for (const VectorWidth width : widths) {
    if (!vector_width_supported(width)) continue;
    std::vector<std::uint64_t> bits(words);
    EXPECT_TRUE(mark_anchor_pairs_with(width, first, second, buffer.data(), words, bits.data()));
    EXPECT_EQ(bits[words - 1], std::uint64_t{1} << 63);
    EXPECT_FALSE(mark_anchor_pairs_with(width, first, second, buffer.data(), words - 1, bits.data()));
  }
}

}  // namespace
}  // namespace vorn
