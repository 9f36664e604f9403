// The skip-table search over 4 MiB without a match, so that every byte range is scanned:
// short and long patterns, exact and without regard to letter case.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "matching/skip_search.h"

namespace {

constexpr std::size_t buffer_size = 4 * 1024 * 1024;

// Text-like bytes (letters, digits, blanks) in which the pattern's last byte never occurs.
const std::vector<std::uint8_t>& haystack() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> result(buffer_size);
    std::mt19937 random(1);
    constexpr std::string_view alphabet = "abcdefghijklmnopqrstuvwxyABCDEFGHIJKLMNOPQRSTUVWXY 0123456789";
    for (std::uint8_t& byte : result) byte = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
    return result;
  }();
  return bytes;
}

constexpr vorn::CompareTable ascii_upper = [] {
  vorn::CompareTable table = vorn::identity_compare;
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  return table;
}();

void search_without_match(benchmark::State& state, const vorn::CompareTable& compare) {
  const std::vector<std::uint8_t>& bytes = haystack();
  std::vector<std::uint8_t> pattern(static_cast<std::size_t>(state.range(0)), 'e');
  pattern.back() = 'Z';
  vorn::SkipPattern prepared;
  vorn::bm_prepare(prepared, pattern, compare);
  if (vorn::bm_find(prepared, bytes)) state.SkipWithError("the pattern occurs; the scan would stop early");
  for (auto _ : state) benchmark::DoNotOptimize(vorn::bm_find(prepared, bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void exact(benchmark::State& state) { search_without_match(state, vorn::identity_compare); }
void folded(benchmark::State& state) { search_without_match(state, ascii_upper); }

BENCHMARK(exact)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(folded)->Arg(4)->Arg(16)->Arg(64);

}  // namespace
