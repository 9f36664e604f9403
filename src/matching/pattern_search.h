// The file search engine: a pattern of up to 20 characters (bytes, or 16-bit units in UTF-16
// mode) with wildcard bytes, found forward or backward through a file that is read chunk by
// chunk. The longest run of the pattern without wildcards is looked for (by the anchor scan,
// or the skip-table search when the run's end bytes fold to too many cases); a run match is
// then checked against the whole pattern. Matches start only at unit-aligned
// offsets (the odd or even bytes of 16-bit text). Nothing here knows screens or open files:
// the caller passes the reader and the interruption check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "matching/anchor_scan.h"
#include "matching/skip_search.h"
#include "matching/utf8_cases.h"

namespace vorn {

inline constexpr std::size_t search_pattern_limit = 20;
// A pattern converted to 16-bit units holds two bytes per character.
inline constexpr std::size_t search_byte_limit = 2 * search_pattern_limit;
// How much of the file one read brings in: the size of the buffer window.
inline constexpr std::size_t search_chunk_size = 262'144;

struct SearchPattern {
  std::array<std::uint8_t, search_byte_limit> bytes{};
  std::array<bool, search_byte_limit> wildcard{};  // a wildcard byte matches any byte
  std::size_t length = 0;                          // in bytes
};

struct SolidRun {
  std::size_t start = 0;
  std::size_t length = 0;
};

// The longest run of bytes without wildcards; the first of equal runs.
SolidRun longest_solid_run(const SearchPattern& pattern);

// A two-byte letter of a UTF-8 pattern searched without regard to case: where it stands in
// the pattern and the forms of its cases.
struct CasedLetter {
  std::size_t offset = 0;
  CaseForms cases;
};

struct PreparedSearch {
  SearchPattern folded;  // the pattern's bytes looked up in `compare`
  CompareTable compare{};
  SolidRun run;
  std::uint32_t unit = 1;    // 1, or 2 for 16-bit characters
  std::uint32_t parity = 0;  // matches start at offsets with this remainder modulo `unit`
  AnchorRun anchor_run;      // the run prepared for the anchor scan, both ways
  SkipPattern forward_run;   // the run prepared for the forward skip search (when the anchor
                             // bytes have too many cases for the anchor scan)
  // How far a backward candidate start may move back, by the raw byte at the candidate start.
  std::array<std::uint8_t, 256> backward_skip{};
  // The letters whose forms are checked in place of `compare` (UTF-8 text without regard to
  // case), in pattern order, and the pattern bytes they cover.
  std::array<CasedLetter, search_byte_limit / 2> letters{};
  std::size_t letter_count = 0;
  std::array<bool, search_byte_limit> in_letter{};

  bool has_wildcards_or_more() const { return run.length != folded.length || letter_count != 0; }
};

void prepare_search(PreparedSearch& prepared, const SearchPattern& pattern, const CompareTable& compare,
                    std::uint32_t unit, std::uint32_t parity);
// The search of UTF-8 text without regard to case: ASCII letters and the two-byte letters of
// utf8_cases.h match in any of their cases; every other byte matches itself.
void prepare_utf8_case_search(PreparedSearch& prepared, const SearchPattern& pattern);

// Matches inside one buffer whose first byte lies at file offset `base` (for the alignment).
// `find_first_in` looks at starts from `from` on, `find_last_in` at starts before `before`;
// a match always lies wholly inside the buffer.
std::optional<std::size_t> find_first_in(const PreparedSearch& prepared, std::span<const std::uint8_t> buffer,
                                         std::uint64_t base, std::size_t from = 0);
std::optional<std::size_t> find_last_in(const PreparedSearch& prepared, std::span<const std::uint8_t> buffer,
                                        std::uint64_t base, std::size_t before);

// Reads up to `destination.size()` bytes at a file offset; returns the count read (short at
// the end of the file, or when it shrank) or -1 on a read error.
using ChunkReader = std::function<std::int64_t(std::uint64_t offset, std::span<std::uint8_t> destination)>;
// Called before each chunk with the offset reached; false stops the search as aborted.
using SearchProgress = std::function<bool(std::uint64_t offset)>;
// The holes of a sparse file (their bytes read as zeros), which a pattern that cannot match
// zeros skips without reading them. Going forward: where the data goes on from an offset (the
// bytes between lie in a hole). Going backward: where the hole that ends at an offset begins
// (the offset itself when data lies just below it).
using HoleSkip = std::function<std::uint64_t(std::uint64_t offset)>;

// True when a run of zero bytes matches the pattern.
bool matches_zeros(const PreparedSearch& prepared);

enum class SearchOutcome { found, not_found, aborted, read_error };

struct SearchResult {
  SearchOutcome outcome = SearchOutcome::not_found;
  std::uint64_t offset = 0;  // the match's first byte when found
};

// The range searched: matches lie wholly inside [begin, end).
struct SearchRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

// The first match starting at `from` or later.
SearchResult search_forward(const PreparedSearch& prepared, const ChunkReader& read, std::uint64_t from,
                            SearchRange range, const SearchProgress& progress, const HoleSkip& holes = {});
// The last match starting before `before`.
SearchResult search_backward(const PreparedSearch& prepared, const ChunkReader& read, std::uint64_t before,
                             SearchRange range, const SearchProgress& progress, const HoleSkip& holes = {});

}  // namespace vorn
