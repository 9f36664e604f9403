/*
 * Finds a pattern of bytes with wildcards in one buffer or through a whole file read chunk by
 * chunk, forward or backward. `prepare_search` (or `prepare_utf8_case_search`, which calls it and
 * adds the cased letters) must run first: it folds the pattern, picks its longest solid run and
 * prepares that run for the anchor scan, the forward skip search and a backward skip table. The
 * find functions locate a run match and `is_match` then checks alignment and the rest of the
 * pattern. The chunk loops overlap neighbouring chunks by one byte less than the pattern, so a
 * match that crosses a chunk edge is still seen. They also step over sparse holes when zeros
 * cannot match.
 */
#include "matching/pattern_search.h"

#include <algorithm>
#include <vector>

#include "matching/case_folding.h"

namespace vorn {

namespace {

// With 16-bit units only offsets whose low bit equals `parity` qualify: with parity 1, offset 7
// passes and offset 8 fails.
bool aligned(const PreparedSearch& prepared, std::uint64_t offset) {
  return prepared.unit < 2 || (offset & 1U) == (prepared.parity & 1U);
}

// Compares the raw buffer bytes with each form, because the ASCII compare table leaves these
// two-byte cases apart; `start + offset + 1` must lie inside the buffer.
bool letter_at(const CasedLetter& letter, std::span<const std::uint8_t> buffer, std::size_t start) {
  const std::uint8_t lead = buffer[start + letter.offset];
  const std::uint8_t trail = buffer[start + letter.offset + 1];
  for (std::size_t i = 0; i < letter.cases.count; ++i) {
    if (letter.cases.forms[i][0] == lead && letter.cases.forms[i][1] == trail) return true;
  }
  return false;
}

// Wildcard bytes and bytes covered by a cased letter are skipped here; the letters are then
// checked by their forms instead of through `compare`.
bool whole_pattern_at(const PreparedSearch& prepared, std::span<const std::uint8_t> buffer, std::size_t start) {
  const SearchPattern& pattern = prepared.folded;
  for (std::size_t i = 0; i < pattern.length; ++i) {
    if (!pattern.wildcard[i] && !prepared.in_letter[i] && prepared.compare[buffer[start + i]] != pattern.bytes[i]) {
      return false;
    }
  }
  for (std::size_t i = 0; i < prepared.letter_count; ++i) {
    if (!letter_at(prepared.letters[i], buffer, start)) return false;
  }
  return true;
}

// The raw bytes that may stand at `index` of a letter's sequence in any of its cases.
AnchorChoices letter_choices(const CaseForms& cases, std::size_t index) {
  AnchorChoices choices;
  // Slots past `count` hold the first form's byte. Each distinct byte is added once, so two forms
  // that share a lead byte give one choice at index 0.
  choices.bytes.fill(cases.forms[0][index]);
  for (std::size_t i = 0; i < cases.count; ++i) {
    const std::uint8_t byte = cases.forms[i][index];
    const auto end = choices.bytes.begin() + static_cast<std::ptrdiff_t>(choices.count);
    if (std::find(choices.bytes.begin(), end, byte) == end) choices.bytes[choices.count++] = byte;
  }
  return choices;
}

// Finds the pattern's two-byte letters that have other cases, from its start on.
void find_cased_letters(PreparedSearch& prepared) {
  const SearchPattern& pattern = prepared.folded;
  // A pair that touches a wildcard cannot be a letter. A pair with fewer than two forms is left to
  // the compare table.
  for (std::size_t i = 0; i + 1 < pattern.length; ++i) {
    if (pattern.wildcard[i] || pattern.wildcard[i + 1]) continue;
    const CaseForms cases = utf8_case_forms(pattern.bytes[i], pattern.bytes[i + 1]);
    if (cases.count < 2) continue;
    prepared.letters[prepared.letter_count++] = {i, cases};
    prepared.in_letter[i] = prepared.in_letter[i + 1] = true;
    // Skips the letter's second byte so that letters never overlap.
    ++i;
  }
}

bool is_match(const PreparedSearch& prepared, std::span<const std::uint8_t> buffer, std::uint64_t base,
              std::size_t start) {
  // When the pattern is only its solid run and has no cased letters, the run match already is the
  // whole match, so alignment alone remains.
  return aligned(prepared, base + start) && (!prepared.has_wildcards_or_more() || whole_pattern_at(prepared, buffer, start));
}

// The last position in [lowest, highest] where the solid run matches, scanning downward.
std::optional<std::size_t> last_run_match(const PreparedSearch& prepared, std::span<const std::uint8_t> buffer,
                                          std::size_t lowest, std::size_t highest) {
  // The run's bytes are folded, so each buffer byte is looked up in `compare` before the compare.
  const std::span<const std::uint8_t> run(prepared.folded.bytes.data() + prepared.run.start, prepared.run.length);
  std::size_t position = highest;
  for (;;) {
    std::size_t i = 0;
    while (i < run.size() && prepared.compare[buffer[position + i]] == run[i]) ++i;
    if (i == run.size()) return position;
    // The step is at least 1, so the walk always ends. For the run "ABC" with 'C' at the candidate
    // start, the step is 2, and that 'C' then lines up with run[2].
    const std::size_t step = prepared.backward_skip[buffer[position]];
    // Stops before the position would drop below `lowest` or wrap below zero.
    if (position < lowest + step) return std::nullopt;
    position -= step;
  }
}

}  // namespace

// A wildcard restarts the current run just past itself, and the strict ">" keeps the first of
// equal runs: "AB?CDE" gives start 3, length 3. An all-wildcard pattern gives length 0.
SolidRun longest_solid_run(const SearchPattern& pattern) {
  SolidRun best;
  SolidRun current;
  for (std::size_t i = 0; i < pattern.length; ++i) {
    if (pattern.wildcard[i]) {
      current = {i + 1, 0};
      continue;
    }
    ++current.length;
    if (current.length > best.length) best = current;
  }
  return best;
}

void prepare_search(PreparedSearch& prepared, const SearchPattern& pattern, const CompareTable& compare,
                    std::uint32_t unit, std::uint32_t parity) {
  prepared.folded = pattern;
  // A longer pattern is cut to `search_byte_limit` bytes.
  prepared.folded.length = std::min(pattern.length, search_byte_limit);
  for (std::size_t i = 0; i < prepared.folded.length; ++i) prepared.folded.bytes[i] = compare[pattern.bytes[i]];
  prepared.compare = compare;
  // Any unit other than 2 counts as 1.
  prepared.unit = unit == 2 ? 2 : 1;
  prepared.parity = parity & 1U;
  prepared.run = longest_solid_run(prepared.folded);
  prepared.letter_count = 0;
  prepared.in_letter.fill(false);

  // The raw bytes, since `bm_prepare` and the backward table below do their own lookup in
  // `compare`.
  const std::span<const std::uint8_t> run(pattern.bytes.data() + prepared.run.start, prepared.run.length);
  bm_prepare(prepared.forward_run, run, compare);
  prepare_anchor_run(prepared.anchor_run,
                     std::span<const std::uint8_t>(prepared.folded.bytes.data() + prepared.run.start, prepared.run.length),
                     compare);

  // A candidate start moves back to line the byte under it up with the nearest later
  // occurrence of that byte in the run; a byte not in the run (after its first) lets the run
  // move wholly past it.
  std::array<std::uint8_t, 256> skip_by_compared{};
  skip_by_compared.fill(static_cast<std::uint8_t>(std::max<std::size_t>(run.size(), 1)));
  // Going down from the end, smaller offsets overwrite larger ones. For the run "ABCB": 'B' gets
  // 1, 'C' gets 2, and 'A' keeps the full length 4, because it stands only at offset 0.
  for (std::size_t j = run.size(); j-- > 1;) skip_by_compared[compare[run[j]]] = static_cast<std::uint8_t>(j);
  for (std::size_t byte = 0; byte < prepared.backward_skip.size(); ++byte) {
    prepared.backward_skip[byte] = skip_by_compared[compare[byte]];
  }
}

void prepare_utf8_case_search(PreparedSearch& prepared, const SearchPattern& pattern) {
  prepare_search(prepared, pattern, ascii_case_folding, 1, 0);
  find_cased_letters(prepared);
  // With no cased letters, the anchor run that `prepare_search` built stands as it is.
  if (prepared.letter_count == 0) return;
  // The anchor scan looks for the letters' bytes in all their cases; every form has at most
  // four bytes at each place, so the scan always serves.
  std::array<AnchorChoices, search_byte_limit> cases{};
  for (std::size_t i = 0; i < prepared.letter_count; ++i) {
    const CasedLetter& letter = prepared.letters[i];
    cases[letter.offset] = letter_choices(letter.cases, 0);
    cases[letter.offset + 1] = letter_choices(letter.cases, 1);
  }
  const SolidRun run = prepared.run;
  prepare_anchor_run(prepared.anchor_run,
                     std::span<const std::uint8_t>(prepared.folded.bytes.data() + run.start, run.length),
                     prepared.compare, std::span<const AnchorChoices>(cases.data() + run.start, run.length));
}

std::optional<std::size_t> find_first_in(const PreparedSearch& prepared, std::span<const std::uint8_t> buffer,
                                         std::uint64_t base, std::size_t from) {
  const std::size_t length = prepared.folded.length;
  if (length == 0 || buffer.size() < length) return std::nullopt;
  const std::size_t last_start = buffer.size() - length;
  const SolidRun run = prepared.run;
  for (std::size_t start = from; start <= last_start;) {
    std::size_t candidate = start;
    if (run.length != 0 && prepared.anchor_run.usable()) {
      // Searches run positions, not pattern starts; subtracting `run.start` turns the run position
      // back into a pattern start.
      const auto found = first_anchor_match(prepared.anchor_run, buffer, start + run.start, last_start + run.start);
      // Without a run match no whole match can follow in this buffer.
      if (!found) return std::nullopt;
      candidate = *found - run.start;
    } else if (run.length != 0) {
      // The subspan ends where a run that belongs to a start at `last_start` ends, so every match
      // found fits in the buffer; `*found` counts from `start`.
      const auto found = bm_find(prepared.forward_run, buffer.subspan(start + run.start, last_start - start + run.length));
      if (!found) return std::nullopt;
      candidate = start + *found;
    }
    if (is_match(prepared, buffer, base, candidate)) return candidate;
    // When the run matched but the rest of the pattern did not, the search resumes one byte later.
    // With no solid run, each start is tried in turn.
    start = candidate + 1;
  }
  return std::nullopt;
}

std::optional<std::size_t> find_last_in(const PreparedSearch& prepared, std::span<const std::uint8_t> buffer,
                                        std::uint64_t base, std::size_t before) {
  const std::size_t length = prepared.folded.length;
  if (length == 0 || buffer.size() < length || before == 0) return std::nullopt;
  const SolidRun run = prepared.run;
  // `top` is the highest start tried: the one just before `before`, or the last start that fits in
  // the buffer.
  for (std::size_t top = std::min(before - 1, buffer.size() - length);;) {
    std::size_t candidate = top;
    if (run.length != 0) {
      const auto found = prepared.anchor_run.usable()
                             ? last_anchor_match(prepared.anchor_run, buffer, run.start, top + run.start)
                             : last_run_match(prepared, buffer, run.start, top + run.start);
      if (!found) return std::nullopt;
      candidate = *found - run.start;
    }
    if (is_match(prepared, buffer, base, candidate)) return candidate;
    // Stops here so that `candidate - 1` cannot wrap below zero.
    if (candidate == 0) return std::nullopt;
    top = candidate - 1;
  }
}

bool matches_zeros(const PreparedSearch& prepared) {
  const SearchPattern& pattern = prepared.folded;
  for (std::size_t i = 0; i < pattern.length; ++i) {
    // Every solid byte must equal the folded zero byte; an all-wildcard pattern matches zeros.
    if (!pattern.wildcard[i] && prepared.compare[0] != pattern.bytes[i]) return false;
  }
  return true;
}

SearchResult search_forward(const PreparedSearch& prepared, const ChunkReader& read, std::uint64_t from,
                            SearchRange range, const SearchProgress& progress, const HoleSkip& holes) {
  const std::size_t length = prepared.folded.length;
  if (length == 0) return {};
  const bool skip_holes = holes && !matches_zeros(prepared);
  std::vector<std::uint8_t> chunk(search_chunk_size);
  for (std::uint64_t position = std::max(from, range.begin); position < range.end && range.end - position >= length;) {
    if (!progress(position)) return {SearchOutcome::aborted, position};
    if (skip_holes) {
      // A match may begin in the last bytes of a hole and go on into the data.
      const std::uint64_t data = holes(position);
      // For length 4, position 100 and data going on at 200, the search moves on to 197.
      if (data > position + length - 1) {
        position = data - (length - 1);
        continue;
      }
    }
    // The read never passes `range.end`, so every match found lies inside the range.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), range.end - position));
    const std::int64_t got = read(position, std::span(chunk.data(), wanted));
    if (got < 0) return {SearchOutcome::read_error, position};
    const auto count = static_cast<std::size_t>(got);
    if (const auto hit = find_first_in(prepared, std::span(chunk.data(), count), position)) {
      return {SearchOutcome::found, position + *hit};
    }
    // A short read means the file ended early (it may have shrunk): nothing lies beyond.
    if (count < wanted || count < length) return {};
    // Starts in the last `length - 1` bytes could not fit in this chunk, so the next chunk begins
    // there: with count 262144 and length 5, position advances by 262140.
    position += count - (length - 1);
  }
  return {};
}

SearchResult search_backward(const PreparedSearch& prepared, const ChunkReader& read, std::uint64_t before,
                             SearchRange range, const SearchProgress& progress, const HoleSkip& holes) {
  const std::size_t length = prepared.folded.length;
  if (length == 0 || before <= range.begin) return {};
  const bool skip_holes = holes && !matches_zeros(prepared);
  std::vector<std::uint8_t> chunk(search_chunk_size);
  // Matches start before `before`, so none ends past the last start plus the length.
  for (std::uint64_t top = std::min(range.end, before - 1 + length); top > range.begin && top - range.begin >= length;) {
    if (!progress(top)) return {SearchOutcome::aborted, top};
    if (skip_holes) {
      // A match may end in the first bytes of a hole, after the data before it.
      const std::uint64_t hole = holes(top);
      // For length 4, top 500 and a hole that begins at 300, `top` becomes 303.
      if (hole + (length - 1) < top) {
        top = hole + (length - 1);
        continue;
      }
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), top - range.begin));
    const std::uint64_t chunk_start = top - wanted;
    const std::int64_t got = read(chunk_start, std::span(chunk.data(), wanted));
    if (got < 0) return {SearchOutcome::read_error, chunk_start};
    const auto count = static_cast<std::size_t>(got);
    // Only starts below `before` count, given relative to the chunk and never past the bytes
    // actually read.
    const auto limit = static_cast<std::size_t>(std::min<std::uint64_t>(before - chunk_start, count));
    if (const auto hit = find_last_in(prepared, std::span(chunk.data(), count), chunk_start, limit)) {
      return {SearchOutcome::found, chunk_start + *hit};
    }
    // Reaching the range's start means no earlier start remains.
    if (chunk_start == range.begin) return {};
    // The next chunk overlaps this one by less than a pattern, so every start is looked at once.
    top = chunk_start + length - 1;
  }
  return {};
}

}  // namespace vorn
