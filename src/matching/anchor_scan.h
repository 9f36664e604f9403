// The anchor scan: finds where a run of pattern bytes may stand by looking for two of its bytes
// at once, the two rarest (by how often bytes turn up in text and binaries), and checks the
// whole run only where both are found. Each anchor stands for up to four raw bytes (its other
// letter cases under a case-folding compare table). The vector kernel marks the positions of
// a stretch of 4096 at a time, and the scan walks the marks up or down: as fast backward as
// forward, on text, executables and random bytes alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "matching/anchor_pairs.h"
#include "matching/skip_search.h"

namespace vorn {

struct AnchorRun {
  std::array<std::uint8_t, 64> bytes{};  // the run, already looked up in `compare`
  std::size_t length = 0;
  CompareTable compare{};
  AnchorChoices rarest;  // count 0 when more than four raw bytes fold to its byte
  AnchorChoices second;  // the next rarest at another offset (the same one for a run of one byte)
  // The raw bytes that match at each offset, when some offsets have cases that the compare
  // table cannot tell (the bytes of UTF-8 letters); the compare table decides otherwise.
  std::array<AnchorChoices, 64> cases{};
  bool by_cases = false;

  bool usable() const { return length != 0 && rarest.count != 0 && second.count != 0; }
};

// Prepares `run` (bytes already looked up in `compare`, at most 64) for the scan. `cases`,
// when given, holds for each offset of the run the raw bytes that match there, or count 0
// where the compare table decides.
void prepare_anchor_run(AnchorRun& prepared, std::span<const std::uint8_t> run, const CompareTable& compare,
                        std::span<const AnchorChoices> cases = {});

// The lowest position p in [lowest, highest] where the run matches buffer[p ...]; the run
// must fit in the buffer at `highest`.
std::optional<std::size_t> first_anchor_match(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                              std::size_t lowest, std::size_t highest);
// The highest such position.
std::optional<std::size_t> last_anchor_match(const AnchorRun& run, std::span<const std::uint8_t> buffer,
                                             std::size_t lowest, std::size_t highest);

}  // namespace vorn
