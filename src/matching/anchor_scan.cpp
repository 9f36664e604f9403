#include "matching/anchor_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace vorn {

namespace {

// How often a byte turns up, in four classes: the zero byte, the blank, the most frequent
// lower-case letters; the other lower-case letters, digits, line ends, tabs, 0xFF and the
// commonest punctuation; capitals and the other printable characters; control and high bytes.
constexpr std::array<std::uint8_t, 256> byte_commonness = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(1);
  for (std::size_t c = 0x21; c < 0x7F; ++c) table[c] = 2;
  for (const char c : std::string_view("abcdefghijklmnopqrstuvwxyz0123456789\n\r\t.,")) {
    table[static_cast<std::uint8_t>(c)] = 3;
  }
  table[0xFF] = 3;
  for (const char c : std::string_view(" etaoinshrl")) table[static_cast<std::uint8_t>(c)] = 4;
  table[0] = 4;
  return table;
}();

// What looking for an anchor costs: each raw byte it stands for counts by how common it is.
std::uint32_t anchor_cost(const ByteChoices& choices) {
  if (choices.count == 0) return ~std::uint32_t{0};
  std::uint32_t cost = 0;
  for (std::size_t i = 0; i < choices.count; ++i) cost += 1U << (4 * byte_commonness[choices.bytes[i]]);
  return cost;
}

ByteChoices choices_of(std::uint8_t folded, const CompareTable& compare) {
  ByteChoices choices;
  std::size_t found = 0;
  for (std::size_t byte = 0; byte < compare.size(); ++byte) {
    if (compare[byte] != folded) continue;
    if (found == choices.bytes.size()) return {};  // too many: count 0
    choices.bytes[found++] = static_cast<std::uint8_t>(byte);
  }
  choices.count = found;
  return choices;
}

bool run_at(const AnchorRun& run, std::span<const std::uint8_t> buffer, std::size_t position) {
  for (std::size_t i = 0; i < run.length; ++i) {
    if (run.compare[buffer[position + i]] != run.bytes[i]) return false;
  }
  return true;
}

// Sixteen bytes side by side; the compiler turns their operations into vector instructions.
using Lanes = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t lane_count = sizeof(Lanes);

Lanes load_lanes(const std::uint8_t* at) {
  Lanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

Lanes splat(std::uint8_t value) {
  Lanes lanes;
  std::memset(&lanes, value, sizeof lanes);
  return lanes;
}

// The splatted choices of one anchor; unused slots repeat the first choice.
struct AnchorLanes {
  std::array<Lanes, 4> choices;
  std::size_t offset;

  explicit AnchorLanes(const Anchor& anchor) : offset(anchor.offset) {
    const ByteChoices& byte = anchor.choices;
    for (std::size_t i = 0; i < choices.size(); ++i) choices[i] = splat(byte.bytes[i < byte.count ? i : 0]);
  }

  // 0xFF in each lane whose run position holds one of the choices, 0 elsewhere.
  Lanes matching(const std::uint8_t* position) const {
    const Lanes lanes = load_lanes(position + offset);
    return (Lanes)((lanes == choices[0]) | (lanes == choices[1]) | (lanes == choices[2]) | (lanes == choices[3]));
  }
};

// The lanes of the block at `position` where both anchors match, as two 64-bit halves with
// 0xFF in each such lane's byte (lane i in byte i, low half first).
std::array<std::uint64_t, 2> candidate_lanes(const AnchorLanes& rarest, const AnchorLanes& second,
                                             const std::uint8_t* position) {
  const Lanes both = rarest.matching(position) & second.matching(position);
  std::array<std::uint64_t, 2> halves{};
  std::memcpy(halves.data(), &both, sizeof both);
  return halves;
}

// The first (or last) lane of a block where the run matches.
std::optional<std::size_t> run_in_block(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                        std::size_t position, std::array<std::uint64_t, 2> halves, bool last) {
  for (std::size_t step = 0; step < halves.size(); ++step) {
    const std::size_t half = last ? halves.size() - 1 - step : step;
    for (std::uint64_t bits = halves[half]; bits != 0;) {
      const auto byte = static_cast<std::size_t>(last ? 7 - std::countl_zero(bits) / 8 : std::countr_zero(bits) / 8);
      bits &= ~(std::uint64_t{0xFF} << (byte * 8));
      if (run_at(run, buffer, position + half * 8 + byte)) return position + half * 8 + byte;
    }
  }
  return std::nullopt;
}

// The single byte the rarest anchor stands for, found by the C library.
std::optional<std::size_t> first_by_memchr(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                           std::size_t lowest, std::size_t end) {
  const std::size_t offset = run.rarest.offset;
  const std::uint8_t wanted = run.rarest.choices.bytes[0];
  for (std::size_t position = lowest; position < end;) {
    const void* hit = std::memchr(buffer.data() + position + offset, wanted, end - position);
    if (hit == nullptr) return std::nullopt;
    const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer.data()) - offset;
    if (run_at(run, buffer, at)) return at;
    position = at + 1;
  }
  return std::nullopt;
}

std::optional<std::size_t> last_by_memrchr(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                           std::size_t lowest, std::size_t end) {
  const std::size_t offset = run.rarest.offset;
  const std::uint8_t wanted = run.rarest.choices.bytes[0];
  while (end > lowest) {
    const void* hit = memrchr(buffer.data() + lowest + offset, wanted, end - lowest);
    if (hit == nullptr) return std::nullopt;
    const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - buffer.data()) - offset;
    if (run_at(run, buffer, at)) return at;
    end = at;
  }
  return std::nullopt;
}

}  // namespace

void prepare_anchor_run(AnchorRun& prepared, std::span<const std::uint8_t> run, const CompareTable& compare) {
  prepared.length = std::min(run.size(), prepared.bytes.size());
  std::memcpy(prepared.bytes.data(), run.data(), prepared.length);
  prepared.compare = compare;
  prepared.rarest = {};
  prepared.second = {};
  if (prepared.length == 0) return;
  // The first of equally rare offsets wins: the scan then leans on the run's start.
  std::array<Anchor, 64> anchors{};
  for (std::size_t i = 0; i < prepared.length; ++i) anchors[i] = {i, choices_of(prepared.bytes[i], compare)};
  const auto cheaper = [](const Anchor& a, const Anchor& b) { return anchor_cost(a.choices) < anchor_cost(b.choices); };
  const std::span<Anchor> offsets(anchors.data(), prepared.length);
  std::stable_sort(offsets.begin(), offsets.end(), cheaper);
  prepared.rarest = offsets[0];
  prepared.second = offsets[prepared.length > 1 ? 1 : 0];
}

std::optional<std::size_t> first_anchor_match(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                              std::size_t lowest, std::size_t highest) {
  if (highest < lowest) return std::nullopt;
  const std::size_t end = highest + 1;
  if (run.rarest.choices.count == 1) return first_by_memchr(run, buffer, lowest, end);
  const AnchorLanes rarest(run.rarest);
  const AnchorLanes second(run.second);
  std::size_t position = lowest;
  for (; end - position >= lane_count; position += lane_count) {
    const auto halves = candidate_lanes(rarest, second, buffer.data() + position);
    if ((halves[0] | halves[1]) == 0) continue;
    if (const auto found = run_in_block(run, buffer, position, halves, false)) return found;
  }
  for (; position < end; ++position) {
    if (run_at(run, buffer, position)) return position;
  }
  return std::nullopt;
}

std::optional<std::size_t> last_anchor_match(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                             std::size_t lowest, std::size_t highest) {
  if (highest < lowest) return std::nullopt;
  // The positions below `end` are still to be looked at.
  std::size_t end = highest + 1;
  if (run.rarest.choices.count == 1) return last_by_memrchr(run, buffer, lowest, end);
  const AnchorLanes rarest(run.rarest);
  const AnchorLanes second(run.second);
  for (; end - lowest >= lane_count; end -= lane_count) {
    const std::size_t position = end - lane_count;
    const auto halves = candidate_lanes(rarest, second, buffer.data() + position);
    if ((halves[0] | halves[1]) == 0) continue;
    if (const auto found = run_in_block(run, buffer, position, halves, true)) return found;
  }
  while (end-- > lowest) {
    if (run_at(run, buffer, end)) return end;
  }
  return std::nullopt;
}

}  // namespace vorn
