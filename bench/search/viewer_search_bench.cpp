// The search end to end through the viewer: `vorn-script` opens each 1 GiB file, types the
// search (F7, the pattern, Enter; forward from the start or backward from the end, exactly in
// the hexadecimal field or without regard to case in the character field) and ends on "Target
// not found" once it has read the whole file. Each run is a whole program, beside the peers run
// the same way on the same file in the same run; the ratios count the program's start too.
// The environment variable VORN_SCRIPT names another vorn-script to time (an older build, to
// compare); the one built beside the benchmark otherwise.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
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
  const char* chosen = std::getenv("VORN_SCRIPT");
  const std::vector<std::string> viewer = {chosen != nullptr ? chosen : VORN_SCRIPT, "--keys", search_keys(c), "--expect", "Target not found",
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
// A 1 TiB sparse file with "ABC" in its middle and a few bytes at its end: searched backward
// from the end and forward from the start, each search passes 512 GiB of hole. The peer of
// the backward search is the forward one: the goal is a ratio of 1 at most.
void sparse_file_backward_beside_forward(benchmark::State& state) {
  const std::string path = "/tmp/vorn-search-sparse-" + std::to_string(getpid());
  const std::uint64_t size = std::uint64_t{1} << 40;
  const std::uint64_t middle = size / 2;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const bool made = fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0 &&
                    pwrite(fd, "ABC", 3, static_cast<off_t>(middle)) == 3 &&
                    pwrite(fd, "tail", 4, static_cast<off_t>(size - 10)) == 4;
  if (fd >= 0) close(fd);
  const char* chosen = std::getenv("VORN_SCRIPT");
  const std::string program = chosen != nullptr ? chosen : VORN_SCRIPT;
  const auto search = [&](std::string_view keys) {
    // In the Hex view the status line shows the cursor, which the match moves to the middle.
    return vorn::bench::peer_times({program, "--keys", std::string(keys), "--expect", "00000080`00000000", path}, 0);
  };
  vorn::bench::PeerTimes backward_total{0, 0};
  vorn::bench::PeerTimes forward_total{0, 0};
  for (auto _ : state) {
    const vorn::bench::PeerTimes backward = search("Enter Ctrl-End F7 F2 \"414243\" Enter");
    const vorn::bench::PeerTimes forward = search("Enter F7 \"414243\" Enter");
    if (!made || backward.wall < 0 || forward.wall < 0) {
      state.SkipWithError("the sparse file was not made, or a search did not end on the match");
      break;
    }
    state.SetIterationTime(backward.wall);
    vorn::bench::SearchPeers::add(backward_total, backward);
    vorn::bench::SearchPeers::add(forward_total, forward);
  }
  unlink(path.c_str());
  state.counters["backward_s"] = backward_total.wall / static_cast<double>(state.iterations());
  state.counters["forward_s"] = forward_total.wall / static_cast<double>(state.iterations());
  state.counters["backward_per_forward"] = backward_total.wall / forward_total.wall;
  state.counters["cpu_backward_per_forward"] = backward_total.cpu / forward_total.cpu;
}
BENCHMARK(sparse_file_backward_beside_forward)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(viewer_search_beside_peers)->Apply(vorn::bench::over_kinds_and_cases<static_cast<int>(cases.size())>);

}  // namespace
