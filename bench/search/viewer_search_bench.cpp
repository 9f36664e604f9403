// The search end to end through the viewer: `vorn-script` opens each 1 GiB file, types the
// search (F7, the pattern, Enter; forward from the start or backward from the end, exactly in
// the hexadecimal field or without regard to case in the character field) and ends on "Target
// not found" once it has read the whole file. Each run is a whole program, beside the peers run
// the same way on the same file in the same run; the ratios count the program's start too.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "large_file_peers.h"
#include "search_samples.h"

namespace {

struct ViewerCase {
  bool fold;
  bool backward;
};

constexpr std::array<ViewerCase, 4> cases = {{{false, false}, {true, false}, {false, true}, {true, true}}};

// The keys of one search: the hexadecimal field takes the pattern's bytes as digit pairs, the
// character field the text in lower case.
std::string search_keys(const ViewerCase& c) {
  std::string pattern;
  if (c.fold) {
    for (const char ch : vorn::bench::needle) pattern += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
  } else {
    for (const char ch : vorn::bench::needle) {
      std::array<char, 3> digits{};
      std::snprintf(digits.data(), digits.size(), "%02X", static_cast<unsigned char>(ch));
      pattern += digits.data();
    }
  }
  return std::string(c.backward ? "Ctrl-End F7 F2 " : "F7 ") + (c.fold ? "" : "Tab ") + "\"" + pattern + "\" Enter";
}

void viewer_search_beside_peers(benchmark::State& state) {
  const vorn::bench::CachedSampleFile* sample = vorn::bench::sample_file_of(state);
  if (sample == nullptr) return;
  const vorn::bench::CachedSampleFile& file = *sample;
  const ViewerCase& c = cases[static_cast<std::size_t>(state.range(1))];
  const std::vector<std::string> viewer = {VORN_SCRIPT, "--keys", search_keys(c), "--expect", "Target not found",
                                           file.path()};
  vorn::bench::PeerTimes own_total{0, 0};
  vorn::bench::SearchPeers peers(file.path(), c.fold);
  for (auto _ : state) {
    const vorn::bench::PeerTimes own = vorn::bench::peer_times(viewer, 0);
    if (own.wall < 0) {
      state.SkipWithError("vorn-script did not end on \"Target not found\"");
      break;
    }
    state.SetIterationTime(own.wall);
    vorn::bench::SearchPeers::add(own_total, own);
    if (!peers.run()) {
      state.SkipWithError("grep did not run");
      break;
    }
  }
  peers.report(state, own_total);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(vorn::bench::file_size));
}
BENCHMARK(viewer_search_beside_peers)->Apply(vorn::bench::over_kinds_and_cases<static_cast<int>(cases.size())>);

}  // namespace
