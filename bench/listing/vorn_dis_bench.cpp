// vorn-dis listing real code beside objdump on the same bytes, output included (both write to
// /dev/null): each sample is the .text of a system library, listed in its own mode (-32 or
// -64; objdump -D -b binary -m i386 or i386:x86-64). The goal is 10 times objdump's speed:
// `times_objdump` at 10 or more meets it (`times_objdump_cpu` compares processor time). Both
// programs run in every iteration, in turns; on a shared machine run with
// --benchmark_repetitions=5 and read the medians. VORN_DIS in the environment names another
// vorn-dis to measure (an earlier build, say) in place of this build's.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "large_file_peers.h"

namespace {

// The samples' paths; each name starts with its mode's bits ("64_libc.so.6.text.bin").
std::vector<std::string> code_samples() {
  std::vector<std::string> paths;
  std::string list = CODE_SAMPLES;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t end = std::min(list.find(',', start), list.size());
    paths.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return paths;
}

std::string vorn_dis_program() {
  const char* chosen = std::getenv("VORN_DIS");
  return chosen != nullptr && *chosen != 0 ? chosen : VORN_DIS_PATH;
}

void list_beside_objdump(benchmark::State& state, const std::string& path) {
  const bool wide = path.substr(path.rfind('/') + 1).starts_with("64");
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    state.SkipWithError("the code sample is missing");
    return;
  }
  vorn::bench::PeerTimes listing_total{0, 0};
  vorn::bench::PeerTimes objdump_total{0, 0};
  for (auto _ : state) {
    const vorn::bench::PeerTimes listing = vorn::bench::peer_times({vorn_dis_program(), wide ? "-64" : "-32", path}, 0);
    const vorn::bench::PeerTimes objdump =
        vorn::bench::peer_times({OBJDUMP_PATH, "-D", "-b", "binary", "-m", wide ? "i386:x86-64" : "i386", path}, 0);
    if (listing.wall < 0 || objdump.wall < 0) {
      state.SkipWithError("vorn-dis or objdump failed");
      return;
    }
    state.SetIterationTime(listing.wall);
    listing_total = {listing_total.wall + listing.wall, listing_total.cpu + listing.cpu};
    objdump_total = {objdump_total.wall + objdump.wall, objdump_total.cpu + objdump.cpu};
  }
  const double count = static_cast<double>(state.iterations());
  state.counters["code_MiB"] = static_cast<double>(info.st_size) / (1 << 20);
  state.counters["vorn_dis_s"] = listing_total.wall / count;
  state.counters["objdump_s"] = objdump_total.wall / count;
  state.counters["times_objdump"] = objdump_total.wall / listing_total.wall;
  // The same from the processor time each used, which a busy machine disturbs less.
  state.counters["times_objdump_cpu"] = objdump_total.cpu / listing_total.cpu;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * info.st_size);
}

const bool registered = [] {
  for (const std::string& path : code_samples()) {
    benchmark::RegisterBenchmark(("list_beside_objdump/" + path.substr(path.rfind('/') + 1)).c_str(),
                                 list_beside_objdump, path)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
