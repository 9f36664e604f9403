// The anchor scan: finds where a run of pattern bytes may stand by looking for its two rarest
// bytes first (rarest by how often bytes turn up in text and binaries), and checks the whole run
// only there. A rare byte that stands for itself alone is found with the C library's memchr
// (memrchr backward), which goes through memory at the speed of reading it; otherwise both
// anchors are tested at sixteen positions at once, each standing for up to four raw bytes (its
// other letter cases under a case-folding compare table). On text, candidates are rare, so the
// scan is as fast backward as forward.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "matching/skip_search.h"

namespace vorn {

// The raw bytes that compare equal to one byte of a pattern.
struct ByteChoices {
  std::array<std::uint8_t, 4> bytes{};
  std::size_t count = 0;  // 0 when more than four bytes do: the scan is not used
};

struct Anchor {
  std::size_t offset = 0;  // in the run
  ByteChoices choices;
};

struct AnchorRun {
  std::array<std::uint8_t, 64> bytes{};  // the run, already looked up in `compare`
  std::size_t length = 0;
  CompareTable compare{};
  Anchor rarest;
  Anchor second;  // the next rarest at another offset (the same one for a run of one byte)

  bool usable() const { return length != 0 && rarest.choices.count != 0 && second.choices.count != 0; }
};

// Prepares `run` (bytes already looked up in `compare`, at most 64) for the scan.
void prepare_anchor_run(AnchorRun& prepared, std::span<const std::uint8_t> run, const CompareTable& compare);

// The lowest position p in [lowest, highest] where the run matches buffer[p ...]; the run
// must fit in the buffer at `highest`.
std::optional<std::size_t> first_anchor_match(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                              std::size_t lowest, std::size_t highest);
// The highest such position.
std::optional<std::size_t> last_anchor_match(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                             std::size_t lowest, std::size_t highest);

}  // namespace vorn
