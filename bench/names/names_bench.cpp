// 100,000 names: adding them (each add beside an insertion into a std::map, budget 1 ms per
// add), a Decode page at 250x150 with a name on every line (beside the same page without
// names, budget 1 ms), and opening the names menu over them (budget 20 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "disasm/decode_page.h"
#include "disasm/decode_view.h"
#include "names/name_lookup.h"
#include "names/name_store.h"
#include "names/names_menu.h"
#include "records/file_ring.h"
#include "temp_files.h"
#include "viewer_session.h"

namespace vorn {
namespace {

constexpr int name_count = 100000;

// Measures the wall time of the loop's bodies, for the share of the budget that one takes.
class BudgetClock {
 public:
  void start() { started_ = std::chrono::steady_clock::now(); }
  void stop() { spent_ += std::chrono::steady_clock::now() - started_; }
  void report(benchmark::State& state, const char* name, double budget_ms, double per = 1.0) const {
    const double mean_ms = std::chrono::duration<double, std::milli>(spent_).count() / static_cast<double>(state.iterations());
    state.counters[name] = mean_ms / per / budget_ms;
  }

 private:
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::duration spent_{};
};

std::string name_of(int i) { return "name_" + std::to_string(i * 7919 % name_count) + "_" + std::to_string(i); }

void add_100000_names(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < name_count; ++i) texts.push_back(name_of(i));
  BudgetClock clock;
  for (auto _ : state) {
    NameStore store;
    clock.start();
    for (int i = 0; i < name_count; ++i) store.add(NameScope::global, static_cast<std::uint64_t>(i) * 3, texts[i], NameKind::name);
    clock.stop();
    benchmark::DoNotOptimize(store.count());
  }
  clock.report(state, "add_share_of_1ms", 1.0, name_count);
}
BENCHMARK(add_100000_names)->Unit(benchmark::kMillisecond);

// The peer: the same texts put into a map by address.
void map_100000_names(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < name_count; ++i) texts.push_back(name_of(i));
  for (auto _ : state) {
    std::map<std::uint64_t, std::string> map;
    for (int i = 0; i < name_count; ++i) map.emplace(static_cast<std::uint64_t>(i) * 3, texts[i]);
    benchmark::DoNotOptimize(map.size());
  }
}
BENCHMARK(map_100000_names)->Unit(benchmark::kMillisecond);

// One-byte instructions (nops), each with a name, so that every line of the page has a label.
void draw_named_page(benchmark::State& state, bool named) {
  const testing::TempDir dir;
  const testing::ViewerSession session({250, 150}, dir.write("code", std::string(name_count, '\x90')));
  install_names();
  install_decode_view();
  names.clear();
  if (named) {
    for (int i = 0; i < name_count; ++i) names.add(NameScope::global, static_cast<std::uint64_t>(i), name_of(i), NameKind::name);
  }
  FileState& file = current_file();
  file.top_offset = file.cursor_offset = name_count / 2;
  BudgetClock clock;
  for (auto _ : state) {
    clock.start();
    draw_decode_page();
    benchmark::ClobberMemory();
    clock.stop();
  }
  clock.report(state, "share_of_1ms", 1.0);
  names.clear();
}
void decode_page_with_names(benchmark::State& state) { draw_named_page(state, true); }
void decode_page_without_names(benchmark::State& state) { draw_named_page(state, false); }
BENCHMARK(decode_page_with_names)->Unit(benchmark::kMicrosecond);
BENCHMARK(decode_page_without_names)->Unit(benchmark::kMicrosecond);

// The menu opened over every name (its snapshots built again each time) and left with Esc.
void open_names_menu(benchmark::State& state) {
  const testing::TempDir dir;
  const testing::ViewerSession session({250, 150}, dir.write("code", std::string(name_count, '\x90')));
  names.clear();
  for (int i = 0; i < name_count; ++i) names.add(NameScope::global, static_cast<std::uint64_t>(i), name_of(i), NameKind::name);
  BudgetClock clock;
  for (auto _ : state) {
    names.discard_snapshots();
    push_key(key::esc);
    clock.start();
    benchmark::DoNotOptimize(names_menu(name_count / 2));
    clock.stop();
  }
  clock.report(state, "share_of_20ms", 20.0);
  names.clear();
}
BENCHMARK(open_names_menu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
