// The file browser and the tree search over 100,000 files, against their goals: the first
// screen of the browser within 200 ms, every move by a key within 1 ms, a "/s" search within
// 1 s. The counter share_of_goal is the time taken as a share of the goal (below 1: met).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "headless_run.h"
#include "platform/directories.h"

namespace {

namespace fs = std::filesystem;

constexpr int file_count = 100000;
constexpr int folders = 100;

// A folder of empty files, made once and removed when the program ends.
class Tree {
 public:
  explicit Tree(const std::string& name, int subfolders) {
    root_ = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::create_directories(root_);
    const int per_folder = file_count / subfolders;
    for (int folder = 0; folder < subfolders; ++folder) {
      const fs::path place = subfolders == 1 ? root_ : root_ / ("d" + std::to_string(folder));
      fs::create_directories(place);
      for (int file = 0; file < per_folder; ++file) {
        const std::string path = (place / ("file" + std::to_string(file) + ".bin")).string();
        const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        if (descriptor >= 0) ::close(descriptor);
      }
    }
  }
  ~Tree() { fs::remove_all(root_); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const Tree& flat_tree() {
  static const Tree tree("vorn-bench-flat", 1);
  return tree;
}

const Tree& deep_tree() {
  static const Tree tree("vorn-bench-deep", folders);
  return tree;
}

// Runs the viewer in the flat folder on its first file with `keys`; the seconds it took.
double browser_run(const std::string& keys) {
  const fs::path previous = fs::current_path();
  fs::current_path(flat_tree().root());
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(vorn::testing::run_headless({"file0.bin"}, keys));
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  fs::current_path(previous);
  return taken.count();
}

void goal_counter(benchmark::State& state, double goal_seconds) {
  state.counters["share_of_goal"] = benchmark::Counter(static_cast<double>(state.iterations()) * goal_seconds,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Start-up with F9 less start-up alone: the browser's first screen.
void first_screen(benchmark::State& state) {
  flat_tree();
  for (auto _ : state) {
    const double with_browser = browser_run("F9");
    const double without = browser_run("");
    state.SetIterationTime(std::max(with_browser - without, 0.0));
  }
  goal_counter(state, 0.2);
}

// Moves in the open browser: each key's share of the time beyond the first screen.
void moves_by_keys(benchmark::State& state) {
  flat_tree();
  std::string keys = "F9";
  constexpr int rounds = 40;
  for (int round = 0; round < rounds; ++round) keys += " PgDn Down Down End Up PgUp Home \"f\" \"i\" Backspace \"*\"";
  const double key_count = rounds * 11.0;
  for (auto _ : state) {
    const double with_keys = browser_run(keys);
    const double first = browser_run("F9");
    state.SetIterationTime(std::max(with_keys - first, 0.0) / key_count);
  }
  goal_counter(state, 0.001);
}

bool count_found(const std::string&, std::string_view, void* context) {
  ++*static_cast<int*>(context);
  return true;
}

// The recursive mask search of "/s" over the tree of 100 folders.
void recursive_search(benchmark::State& state) {
  const std::string root = deep_tree().root().string() + "/";
  for (auto _ : state) {
    int found = 0;
    vorn::TreeWalk walk{count_found, nullptr, &found, 0};
    vorn::walk_tree(root, "*.bin", true, walk);
    if (found != file_count) state.SkipWithError("the search missed files");
  }
  goal_counter(state, 1.0);
}

BENCHMARK(first_screen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(moves_by_keys)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(recursive_search)->Unit(benchmark::kMillisecond);

}  // namespace
