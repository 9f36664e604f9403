// A large ELF library as a user opens it, end to end through vorn-script (libLLVM-14: 110 MB,
// ~45,000 dynamic symbols): open to first frame beside the same run on a plain file of the same
// size and beside `nm -D` (goal: under 50 ms); the names menu opened on it, as the run with F12
// less the run without (goal: under 50 ms). And in the engine, a Decode page at 250x150 of code
// with a symbol on every line and a named call target in it, beside the same page of the same
// program stripped of its symbols (goal: under 1 ms). The names menu's two costs are also timed in
// the engine, each on its own: reading the library's symbols on first use, and ordering them by
// their shown (demangled) texts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "built_programs.h"
#include "decode_page_setup.h"
#include "disasm/decode_page.h"
#include "disasm/decode_view.h"
#include "exe/executable_hooks.h"
#include "exe/executable_state.h"
#include "large_file_peers.h"
#include "names/name_lookup.h"
#include "names/symbol_names.h"
#include "records/file_ring.h"
#include "temp_files.h"
#include "viewer_session.h"

namespace vorn {
namespace {

constexpr const char* library = "/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1";

std::string vorn_script() {
  const char* chosen = std::getenv("VORN_SCRIPT");
  return chosen != nullptr ? chosen : VORN_SCRIPT;
}

// One vorn-script run at 250x150 on `path`: the first frame, the keys, and the end when they
// run out; its times.
bench::PeerTimes viewer_run(const std::string& path, const std::string& keys) {
  if (keys.empty()) return bench::peer_times({vorn_script(), "--size", "250x150", path}, 0);
  return bench::peer_times({vorn_script(), "--size", "250x150", "--keys", keys, path}, 0);
}

// The library's bytes with the first one changed: no longer ELF, so nothing is read for its
// image; in the page cache like the library after the first run.
std::vector<char> plain_copy_of_library() {
  std::ifstream in(library, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!bytes.empty()) bytes[0] = 'X';
  return bytes;
}

void add_run(bench::PeerTimes& total, const bench::PeerTimes& run) {
  total.wall += run.wall;
  total.cpu += run.cpu;
}

bool library_missing(benchmark::State& state) {
  if (std::filesystem::exists(library)) return false;
  state.SkipWithError("libLLVM-14.so.1 is not installed");
  return true;
}

void open_to_first_frame(benchmark::State& state) {
  if (library_missing(state)) return;
  const std::vector<char> bytes = plain_copy_of_library();
  const bench::CachedSampleFile plain("vorn-plain-library", bytes, bytes.size());
  viewer_run(library, "");  // the library into the page cache
  bench::PeerTimes ours{0, 0};
  bench::PeerTimes same_size{0, 0};
  double nm = 0;
  for (auto _ : state) {
    const bench::PeerTimes run = viewer_run(library, "");
    const bench::PeerTimes plain_run = viewer_run(plain.path(), "");
    const double nm_run = bench::peer_seconds({"nm", "-D", library}, 0);
    if (run.wall < 0 || plain_run.wall < 0 || nm_run < 0) {
      state.SkipWithError("vorn-script or nm -D did not run");
      return;
    }
    state.SetIterationTime(run.wall);
    add_run(ours, run);
    add_run(same_size, plain_run);
    nm += nm_run;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["ms"] = ours.wall * 1000 / runs;  // goal < 50
  state.counters["cpu_ms"] = ours.cpu * 1000 / runs;
  state.counters["over_same_size_plain"] = ours.wall / same_size.wall;
  state.counters["over_nm_D"] = ours.wall / nm;
}
BENCHMARK(open_to_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The Hex view's run is the peer: the menu's cost is what F12 adds to it.
void names_menu_opening(benchmark::State& state) {
  if (library_missing(state)) return;
  bench::PeerTimes with_menu{0, 0};
  bench::PeerTimes without{0, 0};
  for (auto _ : state) {
    const bench::PeerTimes menu = viewer_run(library, "Enter F12");
    const bench::PeerTimes hex = viewer_run(library, "Enter");
    if (menu.wall < 0 || hex.wall < 0) {
      state.SkipWithError("vorn-script did not run");
      return;
    }
    state.SetIterationTime(menu.wall);
    add_run(with_menu, menu);
    add_run(without, hex);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["menu_ms"] = (with_menu.wall - without.wall) * 1000 / runs;  // goal < 50
  state.counters["menu_cpu_ms"] = (with_menu.cpu - without.cpu) * 1000 / runs;
  state.counters["over_hex_view_run"] = with_menu.wall / without.wall;
}
BENCHMARK(names_menu_opening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The library open in the headless viewer with its image detected, its symbols not yet read.
void detect_library() {
  install_executable_formats();
  install_names();
  detect_open_file(current_file());
}

void symbols_first_read(benchmark::State& state) {
  if (library_missing(state)) return;
  const testing::ViewerSession session({250, 150}, library);
  std::size_t count = 0;
  for (auto _ : state) {
    detect_library();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = bench::thread_cpu_seconds();
    count = open_file_symbols().size();
    state.SetIterationTime(bench::seconds_since(start));
    state.counters["cpu_ms"] += (bench::thread_cpu_seconds() - cpu_start) * 1000;
  }
  state.counters["cpu_ms"] /= static_cast<double>(state.iterations());
  state.counters["symbols"] = static_cast<double>(count);
}
BENCHMARK(symbols_first_read)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void symbols_ordered_by_text(benchmark::State& state) {
  if (library_missing(state)) return;
  const testing::ViewerSession session({250, 150}, library);
  detect_library();
  open_file_symbols();
  for (auto _ : state) {
    forget_symbol_texts();
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = bench::thread_cpu_seconds();
    benchmark::DoNotOptimize(symbols_by_text().data());
    state.SetIterationTime(bench::seconds_since(start));
    state.counters["cpu_ms"] += (bench::thread_cpu_seconds() - cpu_start) * 1000;
  }
  state.counters["cpu_ms"] /= static_cast<double>(state.iterations());
}
BENCHMARK(symbols_ordered_by_text)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 400 functions of one instruction each, a call to the next: every line has its label and a
// named target.
std::string labelled_calls_source() {
  std::string source = ".text\n.globl _start\n_start:\n";
  for (int i = 0; i < 400; ++i) {
    const std::string name = "function_" + std::to_string(i);
    source += ".globl " + name + "\n.type " + name + ",@function\n" + name + ":\n  call function_" +
              std::to_string(i + 1) + "\n";
  }
  return source + "function_400:\n  ret\n";
}

void decode_page(benchmark::State& state, bool stripped) {
  const testing::TempDir dir;
  const std::string path = testing::build_program(dir, "calls", "calls.s", labelled_calls_source(), "gcc",
                                                  std::string("-nostdlib -static") + (stripped ? " -s" : ""));
  const testing::ViewerSession session({250, 150}, path);
  FileState& file = bench::file_for_decode_page(64);
  file.top_offset = file.cursor_offset = executable.image.entry_point_offset();
  draw_decode_page();  // the symbols read once, as on first use
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    draw_decode_page();
    benchmark::ClobberMemory();
    state.SetIterationTime(bench::seconds_since(start));
  }
}

void decode_page_with_a_symbol_on_every_line(benchmark::State& state) { decode_page(state, false); }
void decode_page_of_the_stripped_program(benchmark::State& state) { decode_page(state, true); }
BENCHMARK(decode_page_with_a_symbol_on_every_line)->UseManualTime()->Unit(benchmark::kMicrosecond);  // goal < 1 ms
BENCHMARK(decode_page_of_the_stripped_program)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
