#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "matching/case_folding.h"
#include "matching/pattern_search.h"
#include "plain_utf8_match.h"

namespace vorn {
namespace {

constexpr std::uint64_t none = ~std::uint64_t{0};

// A pattern written as text where '?' stands for a wildcard byte.
SearchPattern pattern_of(std::string_view text) {
  SearchPattern pattern;
  pattern.length = std::min(text.size(), search_byte_limit);
  for (std::size_t i = 0; i < pattern.length; ++i) {
    pattern.wildcard[i] = text[i] == '?';
    pattern.bytes[i] = pattern.wildcard[i] ? 0 : static_cast<std::uint8_t>(text[i]);
  }
  return pattern;
}

// UTF-16LE text of ASCII characters; '?' gives two wildcard bytes.
std::string wide(std::string_view text) {
  std::string out;
  for (const char c : text) {
    out += c;
    out += c == '?' ? '?' : '\0';
  }
  return out;
}

PreparedSearch prepared_of(std::string_view text, bool fold, std::uint32_t unit = 1, std::uint32_t parity = 0) {
  PreparedSearch prepared;
  prepare_search(prepared, pattern_of(text), fold ? case_folding : identity_compare, unit, parity);
  return prepared;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

ChunkReader reader_of(const std::vector<std::uint8_t>& file) {
  return [&file](std::uint64_t offset, std::span<std::uint8_t> out) -> std::int64_t {
    if (offset >= file.size()) return 0;
    const auto count = std::min<std::size_t>(out.size(), file.size() - offset);
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
    return static_cast<std::int64_t>(count);
  };
}

const SearchProgress go_on = [](std::uint64_t) { return true; };

std::uint64_t offset_or_none(const SearchResult& result) {
  return result.outcome == SearchOutcome::found ? result.offset : none;
}

// Every aligned start, checked byte by byte: what the skip search must agree with.
bool plain_match(const PreparedSearch& prepared, const std::vector<std::uint8_t>& file, std::uint64_t start) {
  if (start + prepared.folded.length > file.size()) return false;
  if (prepared.unit == 2 && (start & 1U) != prepared.parity) return false;
  for (std::size_t i = 0; i < prepared.folded.length; ++i) {
    if (!prepared.folded.wildcard[i] && prepared.compare[file[start + i]] != prepared.folded.bytes[i]) return false;
  }
  return true;
}

TEST(PatternSearch, LongestSolidRunIsTheFirstOfEqualRuns) {
  struct Case {
    std::string_view pattern;
    std::size_t start, length;
  };
  const Case cases[] = {
      {"abcd", 0, 4}, {"ab?cd", 0, 2}, {"a?bcd?ef", 2, 3}, {"ab??", 0, 2}, {"a?b", 0, 1}, {"a?bc?de", 2, 2},
  };
  for (const Case& c : cases) {
    const SolidRun run = longest_solid_run(pattern_of(c.pattern));
    EXPECT_EQ(run.start, c.start) << c.pattern;
    EXPECT_EQ(run.length, c.length) << c.pattern;
  }
}

TEST(PatternSearch, FindsInOneBufferBothWays) {
  struct Case {
    std::string pattern;
    std::string buffer;
    bool fold;
    std::uint64_t first, last;  // forward from 0; backward from the end
    std::uint32_t unit = 1, parity = 0;
  };
  const Case cases[] = {
      {"abc", "xxabcxxabc", false, 2, 7},
      {"abc", "xxABCxxabc", false, 7, 7},
      {"abc", "xxABCxxAbC", true, 2, 7},
      {"ABC", "xxabcxx", false, none, none},
      {"a?c", "abxaxcazc", false, 3, 6},
      {"a??", "xxaXYaZ", false, 2, 2},  // an all-wildcard tail fits only where bytes follow
      {"ab?d?f", "ab_d_fab_d_", false, 0, 0},
      {"zz", "zzzz", false, 0, 2},
      {"xyz", "xyxyxyz", false, 4, 4},
      {"", "abc", false, none, none},
      {"abc", "ab", false, none, none},
      // 16-bit text: a match must start on the chosen parity.
      {wide("ab"), std::string(1, '\0') + wide("ab") + wide("ab"), false, 1, 5, 2, 1},
      {wide("ab"), std::string(1, '\0') + wide("ab") + wide("ab"), false, none, none, 2, 0},
      {wide("ab"), wide("xAB") + wide("ab"), true, 2, 6, 2, 0},
      {wide("a?c"), wide("abcaxc"), false, 0, 6, 2, 0},
  };
  for (const Case& c : cases) {
    const PreparedSearch prepared = prepared_of(c.pattern, c.fold, c.unit, c.parity);
    const auto buffer = bytes_of(c.buffer);
    EXPECT_EQ(find_first_in(prepared, buffer, 0).value_or(none), c.first) << c.pattern << " in " << c.buffer;
    EXPECT_EQ(find_last_in(prepared, buffer, 0, buffer.size()).value_or(none), c.last) << c.pattern << " in " << c.buffer;
  }
}

// Patterns of every length up to the limit, exact, without regard to case and with wildcards,
// placed in random bytes at the edges of the 16-, 32- and 64-byte blocks and of the 4096-byte
// pieces the scan works in: both directions find what a byte-by-byte check finds, from the
// start and from either side of the placed match.
TEST(PatternSearch, FindsMatchesAtBlockEdgesOfEveryLength) {
  std::mt19937 random(2024);
  std::vector<std::uint8_t> background(4096 + 160);
  for (std::uint8_t& byte : background) byte = static_cast<std::uint8_t>(random());
  enum class Kind { exact, folded, wildcards };
  for (const Kind kind : {Kind::exact, Kind::folded, Kind::wildcards}) {
    for (std::size_t length = 1; length <= search_byte_limit; ++length) {
      SearchPattern pattern;
      pattern.length = length;
      for (std::size_t i = 0; i < length; ++i) {
        pattern.bytes[i] = kind == Kind::folded ? static_cast<std::uint8_t>('a' + random() % 26)
                                                : static_cast<std::uint8_t>(random());
        pattern.wildcard[i] = kind == Kind::wildcards && i % 3 == 2;
      }
      PreparedSearch prepared;
      prepare_search(prepared, pattern, kind == Kind::folded ? case_folding : identity_compare, 1, 0);
      for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{31},
                                   std::size_t{33}, std::size_t{63}, std::size_t{64}, std::size_t{127},
                                   std::size_t{4095}, std::size_t{4096}, background.size() - length}) {
        std::vector<std::uint8_t> file = background;
        for (std::size_t i = 0; i < length; ++i) {
          const bool upper = kind == Kind::folded && random() % 2 == 0;
          if (!pattern.wildcard[i]) file[at + i] = static_cast<std::uint8_t>(pattern.bytes[i] - (upper ? 32 : 0));
        }
        std::vector<std::uint64_t> starts;
        for (std::uint64_t s = 0; s + length <= file.size(); ++s) {
          if (plain_match(prepared, file, s)) starts.push_back(s);
        }
        ASSERT_FALSE(starts.empty());
        const auto first_from = [&](std::uint64_t from) {
          const auto hit = std::lower_bound(starts.begin(), starts.end(), from);
          return hit == starts.end() ? none : *hit;
        };
        const auto last_before = [&](std::uint64_t before) {
          const auto hit = std::lower_bound(starts.begin(), starts.end(), before);
          return hit == starts.begin() ? none : *std::prev(hit);
        };
        const std::string where = "length " + std::to_string(length) + " at " + std::to_string(at) + " kind " +
                                  std::to_string(static_cast<int>(kind));
        for (const std::uint64_t from : {std::uint64_t{0}, std::uint64_t{at}, std::uint64_t{at + 1}}) {
          EXPECT_EQ(find_first_in(prepared, file, 0, from).value_or(none), first_from(from)) << where << " from " << from;
        }
        for (const std::uint64_t before : {std::uint64_t{file.size()}, std::uint64_t{at + 1}, std::uint64_t{at}}) {
          EXPECT_EQ(find_last_in(prepared, file, 0, before).value_or(none), last_before(before))
              << where << " before " << before;
        }
      }
    }
  }
}

TEST(PatternSearch, StartAndBeforeLimitTheMatches) {
  const PreparedSearch prepared = prepared_of("ab", false);
  const auto buffer = bytes_of("ab_ab_ab");
  EXPECT_EQ(find_first_in(prepared, buffer, 0, 1).value_or(none), 3U);
  EXPECT_EQ(find_first_in(prepared, buffer, 0, 7).value_or(none), none);
  EXPECT_EQ(find_last_in(prepared, buffer, 0, 6).value_or(none), 3U);
  EXPECT_EQ(find_last_in(prepared, buffer, 0, 3).value_or(none), 0U);
  EXPECT_EQ(find_last_in(prepared, buffer, 0, 0).value_or(none), none);  // backward from offset 0
}

// Matches placed across every kind of chunk edge: the first and last bytes of the file and
// the 256 KiB multiples, where one read ends and the next begins.
TEST(PatternSearch, FindsMatchesAcrossChunkBoundaries) {
  constexpr std::uint64_t chunk = search_chunk_size;
  const std::string pattern = "0123456789ABCDEFGHIJ";  // 20 bytes, the longest pattern
  ASSERT_EQ(pattern.size(), search_pattern_limit);
  const std::size_t size = 3 * chunk + 100;
  for (const std::uint64_t at : {std::uint64_t{0}, chunk - 1, chunk - 19, chunk - 20, chunk, 2 * chunk - 10,
                                 2 * chunk - 19 + 18, std::uint64_t{size - 20}}) {
    std::vector<std::uint8_t> file(size, '.');
    std::copy(pattern.begin(), pattern.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    for (const std::string_view text : {std::string_view(pattern), std::string_view("0123456789??????????"),
                                        std::string_view("01?3456789ABCDEFG?IJ")}) {
      const PreparedSearch prepared = prepared_of(text, false);
      const SearchRange whole{0, size};
      EXPECT_EQ(offset_or_none(search_forward(prepared, reader_of(file), 0, whole, go_on)), at) << at << text;
      EXPECT_EQ(offset_or_none(search_backward(prepared, reader_of(file), size, whole, go_on)), at) << at << text;
      EXPECT_EQ(offset_or_none(search_forward(prepared, reader_of(file), at + 1, whole, go_on)), none) << at;
      EXPECT_EQ(offset_or_none(search_backward(prepared, reader_of(file), at, whole, go_on)), none) << at;
    }
  }
}

// Random files over a small alphabet hold many near-matches: the skip search must find
// exactly what a byte-by-byte check finds, in both directions, with wildcards, case folding
// and 16-bit steps, in a range smaller than the file.
TEST(PatternSearch, AgreesWithAPlainScan) {
  std::mt19937 random(12345);
  const std::size_t size = 2 * search_chunk_size + 777;
  std::vector<std::uint8_t> file(size);
  const std::string alphabet = "abAB";
  for (auto& byte : file) byte = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
  struct Case {
    std::string_view pattern;
    bool fold;
    std::uint32_t unit, parity;
  };
  const Case cases[] = {
      {"abba", false, 1, 0},    {"abba", true, 1, 0},     {"a?b?a", false, 1, 0}, {"aBbAa??", true, 1, 0},
      {"ab?ab", false, 2, 1},   {"abAB", true, 2, 0},     {"bbbbbbbbb", true, 1, 0},
  };
  const SearchRange range{1000, size - 500};
  for (const Case& c : cases) {
    const PreparedSearch prepared = prepared_of(c.pattern, c.fold, c.unit, c.parity);
    for (int trial = 0; trial < 40; ++trial) {
      const std::uint64_t from = random() % size;
      std::uint64_t expected_forward = none;
      for (std::uint64_t s = std::max(from, range.begin); s + prepared.folded.length <= range.end; ++s) {
        if (plain_match(prepared, file, s)) {
          expected_forward = s;
          break;
        }
      }
      std::uint64_t expected_backward = none;
      for (std::uint64_t s = std::min(from, range.end); s-- > range.begin;) {
        if (s + prepared.folded.length <= range.end && plain_match(prepared, file, s)) {
          expected_backward = s;
          break;
        }
      }
      EXPECT_EQ(offset_or_none(search_forward(prepared, reader_of(file), from, range, go_on)), expected_forward)
          << c.pattern << " from " << from;
      EXPECT_EQ(offset_or_none(search_backward(prepared, reader_of(file), from, range, go_on)), expected_backward)
          << c.pattern << " before " << from;
    }
  }
}

TEST(PatternSearch, StopsOnShrinkingFilesReadErrorsAndInterruption) {
  const std::size_t size = 3 * search_chunk_size;
  std::vector<std::uint8_t> file(size, 0);
  const std::string pattern = "needle";
  std::copy(pattern.begin(), pattern.end(), file.end() - 10);
  const PreparedSearch prepared = prepared_of(pattern, false);
  const SearchRange whole{0, size};

  // The file shrank to one chunk after its size was read: the search ends at the new end.
  std::vector<std::uint8_t> shrunk(file.begin(), file.begin() + search_chunk_size + 5);
  EXPECT_EQ(search_forward(prepared, reader_of(shrunk), 0, whole, go_on).outcome, SearchOutcome::not_found);
  EXPECT_EQ(search_backward(prepared, reader_of(shrunk), size, whole, go_on).outcome, SearchOutcome::not_found);
  const std::vector<std::uint8_t> vanished;
  EXPECT_EQ(search_forward(prepared, reader_of(vanished), 0, whole, go_on).outcome, SearchOutcome::not_found);

  const ChunkReader failing = [](std::uint64_t, std::span<std::uint8_t>) -> std::int64_t { return -1; };
  EXPECT_EQ(search_forward(prepared, failing, 0, whole, go_on).outcome, SearchOutcome::read_error);
  EXPECT_EQ(search_backward(prepared, failing, size, whole, go_on).outcome, SearchOutcome::read_error);

  // Interrupted before the second chunk: the match in the last chunk is never reached.
  int chunks = 0;
  const SearchProgress one_chunk = [&chunks](std::uint64_t) { return ++chunks <= 1; };
  const SearchResult aborted = search_forward(prepared, reader_of(file), 0, whole, one_chunk);
  EXPECT_EQ(aborted.outcome, SearchOutcome::aborted);
  EXPECT_EQ(aborted.offset, search_chunk_size - pattern.size() + 1);
  chunks = 0;
  EXPECT_EQ(search_backward(prepared, reader_of(file), 0 + size - 11, whole, one_chunk).outcome, SearchOutcome::aborted);
}

// A sparse file's holes read as zeros: a pattern that cannot match zeros skips them unread,
// yet finds a match that begins in the last bytes of a hole.
TEST(PatternSearch, SkipsHolesOfSparseFiles) {
  const std::uint64_t size = 64 * search_chunk_size;
  const std::uint64_t data_at = 40 * search_chunk_size + 3;
  std::vector<std::uint8_t> data(size - data_at, 'x');
  data[0] = 'B';
  int reads = 0;
  const ChunkReader sparse = [&](std::uint64_t offset, std::span<std::uint8_t> out) -> std::int64_t {
    ++reads;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::uint64_t at = offset + i;
      out[i] = at < data_at ? 0 : data[at - data_at];
    }
    return static_cast<std::int64_t>(out.size());
  };
  const HoleSkip holes = [&](std::uint64_t offset) { return std::max(offset, data_at); };
  SearchPattern pattern;
  pattern.length = 2;
  pattern.bytes = {0, 'B'};
  PreparedSearch prepared;
  prepare_search(prepared, pattern, identity_compare, 1, 0);
  const SearchRange whole{0, size};
  EXPECT_EQ(offset_or_none(search_forward(prepared, sparse, 0, whole, go_on, holes)), data_at - 1);
  EXPECT_LE(reads, 2);
  reads = 0;
  const HoleSkip hole_below = [&](std::uint64_t offset) { return offset <= data_at ? 0 : offset; };
  EXPECT_EQ(offset_or_none(search_backward(prepared, sparse, size, whole, go_on, hole_below)), data_at - 1);
  reads = 0;
  const PreparedSearch zeros = prepared_of(std::string(3, '\0'), false);
  EXPECT_TRUE(matches_zeros(zeros));
  EXPECT_EQ(offset_or_none(search_forward(zeros, sparse, 0, whole, go_on, holes)), 0U);
}

// Backward, a hole is passed in one step as forward: neither direction walks through it chunk
// by chunk. The made-up file is 1 TiB: data at both ends, a hole between, and a match that
// begins in the data and ends in the hole (or begins in the hole and ends in the data).
TEST(PatternSearch, PassesAHoleInOneStepBothWays) {
  const std::uint64_t size = std::uint64_t{1} << 40;
  const std::uint64_t hole_begin = 3 * search_chunk_size + 5;
  const std::uint64_t hole_end = size - 2 * search_chunk_size - 7;
  const ChunkReader sparse = [&](std::uint64_t offset, std::span<std::uint8_t> out) -> std::int64_t {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::uint64_t at = offset + i;
      out[i] = at >= hole_begin && at < hole_end ? 0 : at == hole_begin - 1 ? 'B' : at == hole_end ? 'C' : 'x';
    }
    return static_cast<std::int64_t>(out.size());
  };
  const HoleSkip data_after = [&](std::uint64_t offset) {
    return offset >= hole_begin && offset < hole_end ? hole_end : offset;
  };
  const HoleSkip hole_below = [&](std::uint64_t offset) {
    return offset > hole_begin && offset <= hole_end ? hole_begin : offset;
  };
  struct Case {
    std::array<std::uint8_t, 2> bytes;
    bool backward;
    std::uint64_t expected;
  };
  const Case cases[] = {{{'B', 0}, true, hole_begin - 1}, {{0, 'C'}, false, hole_end - 1}};
  for (const Case& c : cases) {
    SearchPattern pattern;
    pattern.length = 2;
    std::copy(c.bytes.begin(), c.bytes.end(), pattern.bytes.begin());
    PreparedSearch prepared;
    prepare_search(prepared, pattern, identity_compare, 1, 0);
    int steps = 0;
    const SearchProgress counting = [&steps](std::uint64_t) { return ++steps < 1000; };
    const SearchRange whole{0, size};
    const SearchResult result = c.backward ? search_backward(prepared, sparse, size, whole, counting, hole_below)
                                           : search_forward(prepared, sparse, 0, whole, counting, data_after);
    EXPECT_EQ(offset_or_none(result), c.expected) << (c.backward ? "backward" : "forward");
    EXPECT_LE(steps, 10) << "the chunks of data and one step over the hole";
  }
}

// A file far larger than memory is read once, in order, one chunk at a time: each read starts
// where the last one ended (less the pattern's length minus one, so that a match across the
// seam is seen), going forward up the file and backward down it, and no read is larger than a
// chunk. The file here is made up by the reader, 64 chunks of it, and holds no match.
TEST(PatternSearch, ReadsALargeFileOnceInOrder) {
  constexpr std::uint64_t size = 64 * search_chunk_size + 1000;
  const PreparedSearch prepared = prepared_of("Needle-In-a-File", true);
  const std::uint64_t overlap = prepared.folded.length - 1;
  struct Read {
    std::uint64_t offset;
    std::size_t count;
  };
  for (const bool backward : {false, true}) {
    std::vector<Read> reads;
    const ChunkReader counting = [&reads](std::uint64_t offset, std::span<std::uint8_t> out) -> std::int64_t {
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), size - offset));
      for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>('a' + (offset + i) * 7 % 26);
      reads.push_back({offset, count});
      return static_cast<std::int64_t>(count);
    };
    const SearchRange whole{0, size};
    const SearchResult result = backward ? search_backward(prepared, counting, size, whole, go_on)
                                         : search_forward(prepared, counting, 0, whole, go_on);
    EXPECT_EQ(result.outcome, SearchOutcome::not_found);
    ASSERT_FALSE(reads.empty());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < reads.size(); ++i) {
      EXPECT_LE(reads[i].count, search_chunk_size);
      total += reads[i].count;
      if (i == 0) continue;
      const std::uint64_t expected = backward ? reads[i - 1].offset + overlap - reads[i].count
                                              : reads[i - 1].offset + reads[i - 1].count - overlap;
      ASSERT_EQ(reads[i].offset, expected) << (backward ? "backward" : "forward") << " read " << i;
    }
    EXPECT_EQ(backward ? reads.back().offset : reads.front().offset, 0U);
    EXPECT_EQ(backward ? reads.front().offset + reads.front().count : reads.back().offset + reads.back().count, size);
    EXPECT_EQ(total, size + overlap * (reads.size() - 1)) << "every byte is read once, the seams twice";
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

PreparedSearch utf8_prepared_of(std::string_view text) {
  PreparedSearch prepared;
  prepare_utf8_case_search(prepared, pattern_of(text));
  return prepared;
}

TEST(PatternSearch, Utf8LettersMatchInAnyCaseBothWays) {
  struct Case {
    std::string_view pattern, file, first, last;  // the first and the last match, as they stand
  };
  const Case cases[] = {
      {"привет", "xx ПРИВЕТ yy ПрИвЕт zz", "ПРИВЕТ", "ПрИвЕт"},
      {"ПРИВЕТ", "привет", "привет", "привет"},
      {"ёлка", "ЕЛКА ЁЛКА елка", "ЁЛКА", "ЁЛКА"},
      {"grüße", "GRÜSSE GRÜßE", "GRÜßE", "GRÜßE"},
      {"σοφία", "ΣΟΦΊΑ ςοφια σοφία", "ΣΟΦΊΑ", "σοφία"},
      {"ÿ", "Ÿ", "Ÿ", "Ÿ"},
      {"Łódź", "ŁÓDŹ łódź", "ŁÓDŹ", "łódź"},
      // Ѐ and Ѡ hold the lead of one case of р and the trail of the other.
      {"р", "ЀѠ Р", "Р", "Р"},
      {"пр??вет", "ПРИВЕТ", "ПРИВЕТ", "ПРИВЕТ"},
      {"日本語", "日本語 日本語", "日本語", "日本語"},
      {"ΐ", "ΐ Ϊ́", "ΐ", "ΐ"},
      // Bytes that are no UTF-8 letter match only themselves (no code-page folding).
      {"\xA0", "\x80\xA0", "\xA0", "\xA0"},
  };
  for (const Case& c : cases) {
    const PreparedSearch prepared = utf8_prepared_of(c.pattern);
    const std::span<const std::uint8_t> file = bytes_of(c.file);
    EXPECT_EQ(find_first_in(prepared, file, 0), c.file.find(c.first)) << c.pattern;
    EXPECT_EQ(find_last_in(prepared, file, 0, file.size()), c.file.rfind(c.last)) << c.pattern;
  }
}

// A letter split by a chunk edge is found from either side, in a file read chunk by chunk.
TEST(PatternSearch, Utf8LettersAcrossChunkEdges) {
  for (const std::size_t at : {search_chunk_size - 1, search_chunk_size - 6, search_chunk_size + 1}) {
    std::vector<std::uint8_t> file(2 * search_chunk_size + 100, 'x');
    const std::string_view word = "ПрИвЕт";
    std::copy(word.begin(), word.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    const PreparedSearch prepared = utf8_prepared_of("привет");
    const SearchRange whole{0, file.size()};
    EXPECT_EQ(offset_or_none(search_forward(prepared, reader_of(file), 0, whole, go_on)), at);
    EXPECT_EQ(offset_or_none(search_backward(prepared, reader_of(file), file.size(), whole, go_on)), at);
  }
}

// Random text of letters in all their cases, the forms that share a lead or a trail byte with
// them, and stray bytes: every first and last match agrees with the plain definition.
TEST(PatternSearch, Utf8CaseSearchAgreesWithAPlainScan) {
  std::mt19937 random(27);
  const std::array<std::string_view, 16> pieces = {"а", "А", "р", "Р", "Ѐ", "Ѡ", "σ", "ς", "Σ", "ё",
                                                   "Ё", "a", "A", "ß", "\xD0", "\x80"};
  std::string text;
  while (text.size() < 6000) text += pieces[random() % pieces.size()];
  const std::span<const std::uint8_t> buffer = bytes_of(text);
  for (int trial = 0; trial < 150; ++trial) {
    SearchPattern pattern;
    pattern.length = 1 + random() % search_pattern_limit;
    const std::size_t from = random() % (buffer.size() - pattern.length);
    for (std::size_t i = 0; i < pattern.length; ++i) {
      pattern.bytes[i] = buffer[from + i];
      pattern.wildcard[i] = i != 0 && random() % 8 == 0;
    }
    PreparedSearch prepared;
    prepare_utf8_case_search(prepared, pattern);
    std::optional<std::size_t> first;
    std::optional<std::size_t> last;
    for (std::size_t start = 0; start + pattern.length <= buffer.size(); ++start) {
      if (!plain_utf8_match(pattern, buffer, start)) continue;
      if (!first) first = start;
      last = start;
    }
    EXPECT_EQ(find_first_in(prepared, buffer, 0), first) << trial;
    EXPECT_EQ(find_last_in(prepared, buffer, 0, buffer.size()), last) << trial;
  }
}

}  // namespace
}  // namespace vorn
