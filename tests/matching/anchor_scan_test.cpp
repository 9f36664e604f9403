// The anchor scan against the plain definition: the first and the last place where the run
// matches, for every range of random buffers, exact and folded, and with the compare table
// that folds too many bytes for the scan.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "matching/anchor_scan.h"
#include "matching/case_folding.h"

namespace vorn {
namespace {

std::vector<std::uint8_t> folded(std::span<const std::uint8_t> bytes, const CompareTable& compare) {
  std::vector<std::uint8_t> out;
  for (const std::uint8_t byte : bytes) out.push_back(compare[byte]);
  return out;
}

bool matches_at(std::span<const std::uint8_t> run, std::span<const std::uint8_t> buffer, std::size_t position,
                const CompareTable& compare) {
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (compare[buffer[position + i]] != run[i]) return false;
  }
  return true;
}

// Buffers of few distinct bytes, in both cases, so that runs match often and near every edge
// of the sixteen-byte blocks.
TEST(AnchorScanTest, FindsWhatThePlainScanFinds) {
  std::mt19937 random(5);
  const std::array<std::uint8_t, 6> alphabet = {'a', 'A', 'b', 'B', 0xA0, 0x80};
  struct Case {
    const char* name;
    const CompareTable* compare;
  };
  const Case cases[] = {{"exact", &identity_compare}, {"folded", &case_folding}};
  for (const Case& c : cases) {
    for (int round = 0; round < 60; ++round) {
      std::vector<std::uint8_t> buffer(20 + random() % 90);
      for (std::uint8_t& byte : buffer) byte = alphabet[random() % alphabet.size()];
      const std::size_t length = 1 + random() % 4;
      const std::size_t at = random() % (buffer.size() - length + 1);
      const std::vector<std::uint8_t> run =
          folded(std::span(buffer).subspan(at, length), *c.compare);
      AnchorRun prepared;
      prepare_anchor_run(prepared, run, *c.compare);
      ASSERT_TRUE(prepared.usable()) << c.name;
      const std::size_t last_position = buffer.size() - length;
      for (std::size_t lowest = 0; lowest <= last_position; ++lowest) {
        for (std::size_t highest = lowest; highest <= last_position; ++highest) {
          std::optional<std::size_t> first;
          std::optional<std::size_t> last;
          for (std::size_t p = lowest; p <= highest; ++p) {
            if (!matches_at(run, buffer, p, *c.compare)) continue;
            if (!first) first = p;
            last = p;
          }
          ASSERT_EQ(first_anchor_match(prepared, buffer, lowest, highest), first)
              << c.name << " round " << round << " range " << lowest << ".." << highest;
          ASSERT_EQ(last_anchor_match(prepared, buffer, lowest, highest), last)
              << c.name << " round " << round << " range " << lowest << ".." << highest;
        }
      }
    }
  }
}

TEST(AnchorScanTest, AnEmptyRangeHoldsNothing) {
  const std::vector<std::uint8_t> buffer(40, 'a');
  AnchorRun prepared;
  const std::array<std::uint8_t, 1> run = {'a'};
  prepare_anchor_run(prepared, run, identity_compare);
  EXPECT_EQ(first_anchor_match(prepared, buffer, 5, 4), std::nullopt);
  EXPECT_EQ(last_anchor_match(prepared, buffer, 5, 4), std::nullopt);
  EXPECT_EQ(last_anchor_match(prepared, buffer, 0, 0), std::optional<std::size_t>(0));
}

// Two anchors of the same byte would leave every place of a stretch of it to be checked: the
// pair holds two different bytes where the run has them, a byte's cases counting as one.
TEST(AnchorScanTest, ThePairOfAnchorsHoldsTwoDifferentBytes) {
  struct Case {
    std::string_view run;
    const CompareTable* compare;
    std::size_t rarest, second;
  };
  const Case cases[] = {{"aaaaaaab", &identity_compare, 7, 0}, {"AAAAAAAB", &case_folding, 7, 0},
                        {"xxQxxQ", &identity_compare, 2, 0},   {"q-q-q", &identity_compare, 1, 0},
                        {"Q-Q-q", &case_folding, 1, 0},         {"zzzz", &identity_compare, 0, 1}};
  for (const Case& c : cases) {
    AnchorRun prepared;
    prepare_anchor_run(prepared, std::span(reinterpret_cast<const std::uint8_t*>(c.run.data()), c.run.size()), *c.compare);
    EXPECT_EQ(prepared.rarest.offset, c.rarest) << c.run;
    EXPECT_EQ(prepared.second.offset, c.second) << c.run;
  }
}

// A compare table under which five bytes or more fold together leaves the run to the skip
// table: the scan says it cannot be used.
TEST(AnchorScanTest, TooManyCasesLeaveTheScanUnused) {
  CompareTable broad = identity_compare;
  for (std::size_t byte = '0'; byte <= '9'; ++byte) broad[byte] = '0';
  const std::array<std::uint8_t, 2> digits = {'0', 'x'};
  AnchorRun prepared;
  prepare_anchor_run(prepared, digits, broad);
  EXPECT_FALSE(prepared.usable());
  const std::array<std::uint8_t, 2> letters = {'x', 'y'};
  prepare_anchor_run(prepared, letters, broad);
  EXPECT_TRUE(prepared.usable());
}

}  // namespace
}  // namespace vorn
