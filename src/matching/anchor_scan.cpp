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
std::uint32_t anchor_cost(const AnchorChoices& choices) {
  if (choices.count == 0) return ~std::uint32_t{0};
  std::uint32_t cost = 0;
  for (std::size_t i = 0; i < choices.count; ++i) cost += 1U << (4 * byte_commonness[choices.bytes[i]]);
  return cost;
}

AnchorChoices choices_of(std::size_t offset, std::uint8_t folded, const CompareTable& compare) {
  AnchorChoices choices;
  choices.offset = offset;
  std::size_t found = 0;
  for (std::size_t byte = 0; byte < compare.size(); ++byte) {
    if (compare[byte] != folded) continue;
    if (found == choices.bytes.size()) return {offset, {}, 0};  // too many: count 0
    choices.bytes[found++] = static_cast<std::uint8_t>(byte);
  }
  for (std::size_t i = found; i < choices.bytes.size(); ++i) choices.bytes[i] = choices.bytes[0];
  choices.count = found;
  return choices;
}

bool among(const AnchorChoices& choices, std::uint8_t byte) {
  // Unused entries repeat the first, so all four can be compared.
  const std::array<std::uint8_t, 4>& b = choices.bytes;
  return byte == b[0] || byte == b[1] || byte == b[2] || byte == b[3];
}

bool run_at(const AnchorRun& run, std::span<const std::uint8_t> buffer, std::size_t position) {
  if (run.by_cases) {
    for (std::size_t i = 0; i < run.length; ++i) {
      const AnchorChoices& choices = run.cases[i];
      const std::uint8_t byte = buffer[position + i];
      if (choices.count != 0 ? !among(choices, byte) : run.compare[byte] != run.bytes[i]) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i < run.length; ++i) {
    if (run.compare[buffer[position + i]] != run.bytes[i]) return false;
  }
  return true;
}

// The kernel marks a piece of this many words at a time: small enough to stay in the first
// level cache, large enough that the call costs nothing beside it.
constexpr std::size_t piece_words = 64;

// The marks of the whole words from `position` on, at most one piece.
struct Piece {
  std::array<std::uint64_t, piece_words> bits{};
  std::size_t words = 0;
};

// False when no position of the piece is marked.
bool mark_piece(const AnchorRun& run, std::span<const std::uint8_t> buffer, std::size_t position, std::size_t words,
                Piece& piece) {
  piece.words = words;
  return mark_anchor_pairs(run.rarest, run.second, buffer.data() + position, words, piece.bits.data());
}

// The first marked position of a piece from `position` where the run matches.
std::optional<std::size_t> first_in_piece(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                          std::size_t position, const Piece& piece) {
  for (std::size_t w = 0; w < piece.words; ++w) {
    for (std::uint64_t bits = piece.bits[w]; bits != 0; bits &= bits - 1) {
      const std::size_t at = position + w * positions_per_word + static_cast<std::size_t>(std::countr_zero(bits));
      if (run_at(run, buffer, at)) return at;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> last_in_piece(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                         std::size_t position, const Piece& piece) {
  for (std::size_t w = piece.words; w-- > 0;) {
    for (std::uint64_t bits = piece.bits[w]; bits != 0;) {
      const auto bit = static_cast<std::size_t>(63 - std::countl_zero(bits));
      bits &= ~(std::uint64_t{1} << bit);
      const std::size_t at = position + w * positions_per_word + bit;
      if (run_at(run, buffer, at)) return at;
    }
  }
  return std::nullopt;
}

}  // namespace

void prepare_anchor_run(AnchorRun& prepared, std::span<const std::uint8_t> run, const CompareTable& compare,
                        std::span<const AnchorChoices> cases) {
  prepared.length = std::min(run.size(), prepared.bytes.size());
  std::memcpy(prepared.bytes.data(), run.data(), prepared.length);
  prepared.compare = compare;
  prepared.rarest = {};
  prepared.second = {};
  prepared.by_cases = !cases.empty();
  if (prepared.length == 0) return;
  for (std::size_t i = 0; i < prepared.length; ++i) {
    const bool given = i < cases.size() && cases[i].count != 0;
    prepared.cases[i] = given ? cases[i] : choices_of(i, prepared.bytes[i], compare);
    prepared.cases[i].offset = i;
  }
  // The first of equally rare offsets wins: the scan then leans on the run's start.
  std::array<AnchorChoices, 64> anchors = prepared.cases;
  const auto cheaper = [](const AnchorChoices& a, const AnchorChoices& b) { return anchor_cost(a) < anchor_cost(b); };
  const std::span<AnchorChoices> offsets(anchors.data(), prepared.length);
  std::stable_sort(offsets.begin(), offsets.end(), cheaper);
  prepared.rarest = offsets[0];
  // The second anchor is the rarest other byte where the run has one: a pair of equal bytes
  // would mark every place of a stretch of that byte ("aaaab" in a file of a's).
  const auto other = std::find_if(offsets.begin() + 1, offsets.end(),
                                  [&prepared](const AnchorChoices& a) { return a.bytes != prepared.rarest.bytes; });
  prepared.second = other != offsets.end() ? *other : offsets[prepared.length > 1 ? 1 : 0];
}

std::optional<std::size_t> first_anchor_match(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                              std::size_t lowest, std::size_t highest) {
  if (highest < lowest) return std::nullopt;
  const std::size_t end = highest + 1;
  std::size_t position = lowest;
  Piece piece;
  while (end - position >= positions_per_word) {
    const std::size_t words = std::min(piece_words, (end - position) / positions_per_word);
    if (mark_piece(run, buffer, position, words, piece)) {
      if (const auto found = first_in_piece(run, buffer, position, piece)) return found;
    }
    position += words * positions_per_word;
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
  Piece piece;
  while (end - lowest >= positions_per_word) {
    const std::size_t words = std::min(piece_words, (end - lowest) / positions_per_word);
    const std::size_t position = end - words * positions_per_word;
    if (mark_piece(run, buffer, position, words, piece)) {
      if (const auto found = last_in_piece(run, buffer, position, piece)) return found;
    }
    end = position;
  }
  while (end-- > lowest) {
    if (run_at(run, buffer, end)) return end;
  }
  return std::nullopt;
}

}  // namespace vorn
