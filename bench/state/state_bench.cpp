// The kept state with 100,000 kept names, each figure beside a peer in the same run:
// - opening a file (a real executable, vorn-script itself) end to end: the whole run of
//   vorn-script at 250x150 with no key (start-up, the first frame, exit), beside the same run
//   with VORN_STATE=off; in the Text view (the kept view of a new file: it shows no names), in
//   the Hex view kept from the last run (it shows the names at the cursor) and in a kept Decode
//   view (the labels of a page); the names menu (F4 F2 F12) as the difference of the runs with
//   and without those keys. Goals: 50 ms each. The first frame itself (*_shown_ms) is timed
//   from the start of the process to the frame shown when the first key is waited for, which
//   leaves out what runs after it (the database's integrity check, the exit); -1 for a
//   vorn-script that cannot tell it (VORN_SCRIPT= an older build).
// - adding a name with its transaction written: the 99th percentile of 2,000 adds, beside a
//   64-byte write with fdatasync to a file in the same folder. Goal: 2 ms.
// - the fingerprint of a 16 TiB sparse file (two MiB read and hashed), beside hashing two MiB
//   already in memory. Goal: 20 ms.
// - the heap the names take when loaded from the database into the store (the highest while
//   they are read, and after), beside the same names added straight to the store.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "large_file_peers.h"
#include "names/name_store.h"
#include "state/file_fingerprint.h"
#include "state/sha256.h"
#include "state/state_database.h"
#include "temp_files.h"

namespace vorn {
namespace {

constexpr int name_count = 100000;
constexpr int columns = 250;
constexpr int rows = 150;

std::string name_of(int i) { return "name_" + std::to_string(i * 7919 % name_count) + "_" + std::to_string(i); }

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string vorn_script_program() {
  const char* chosen = std::getenv("VORN_SCRIPT");
  return chosen != nullptr && *chosen != 0 ? chosen : VORN_SCRIPT_PATH;
}

// 100,000 names spread over `size` bytes.
std::vector<KeptName> spread_names(std::uint64_t size) {
  std::vector<KeptName> entries;
  for (int i = 0; i < name_count; ++i) {
    entries.push_back(KeptName{0, 0, static_cast<std::uint64_t>(i) * (size / name_count), name_of(i)});
  }
  return entries;
}

std::optional<FileFingerprint> fingerprint_at(const std::string& path) {
  std::string problem;
  return fingerprint_of_file(path, problem);
}

// A data folder whose database keeps 100,000 names for a copy of vorn-script.
class KeptNamesHome {
 public:
  KeptNamesHome() {
    const std::string source = vorn_script_program();
    file_ = dir_.write("program", read_whole(source));
    const std::optional<FileFingerprint> key = fingerprint_at(file_);
    StateDatabase database;
    ok_ = key && database.open(database_path()) && database.add_names(*key, spread_names(key->size)).empty() &&
          database.is_open();
  }
  std::string data_home() const { return dir_.path().string(); }
  std::string database_path() const { return data_home() + "/vorn/vorn.sqlite3"; }
  const std::string& file() const { return file_; }
  bool ok() const { return ok_; }

 static std::string read_whole(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    std::vector<char> block(1 << 16);
    for (ssize_t got = ::read(fd, block.data(), block.size()); got > 0; got = ::read(fd, block.data(), block.size())) {
      bytes.append(block.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
  }

 private:
  testing::TempDir dir_;
  std::string file_;
  bool ok_ = false;
};

const KeptNamesHome& kept_home() {
  static const KeptNamesHome home;
  return home;
}

// The times of one vorn-script run on the file with the database on or off.
void choose_state(bool kept) {
  setenv("XDG_DATA_HOME", kept_home().data_home().c_str(), 1);
  if (kept) {
    unsetenv("VORN_STATE");
  } else {
    setenv("VORN_STATE", "off", 1);
  }
}

std::vector<std::string> script_words(const std::string& keys, bool first_frame_clock) {
  std::vector<std::string> words = {vorn_script_program(), "--size", std::to_string(columns) + "x" + std::to_string(rows)};
  if (first_frame_clock) words.emplace_back("--first-frame-clock");
  if (!keys.empty()) words.insert(words.end(), {"--keys", keys});
  words.insert(words.end(), {"--", kept_home().file()});
  return words;
}

bench::PeerTimes run_times(const std::string& keys, bool kept) {
  choose_state(kept);
  return bench::peer_times(script_words(keys, false), 0);
}

// Seconds from the start of a run with no key to its first frame; -1 when the program cannot
// tell.
double first_frame_seconds(bool kept) {
  choose_state(kept);
  std::vector<std::string> words = script_words("", true);
  const testing::TempDir dir;
  const std::string output = dir.path().string() + "/screen";
  const bench::PeerTimes run = bench::peer_times(words, 0, output);
  if (run.wall < 0) return -1;
  const std::string shown = KeptNamesHome::read_whole(output);
  const std::string label = "first frame at: ";
  const std::size_t at = shown.rfind(label);
  if (at == std::string::npos) return -1;
  const std::chrono::steady_clock::time_point frame{std::chrono::nanoseconds(std::stoll(shown.substr(at + label.size())))};
  return std::chrono::duration<double>(frame - run.started).count();
}

void open_with_kept_names(benchmark::State& state) {
  if (!kept_home().ok()) {
    state.SkipWithError("cannot fill the database");
    return;
  }
  bench::PeerTimes kept{0, 0};
  bench::PeerTimes kept_hex{0, 0};
  bench::PeerTimes off{0, 0};
  bench::PeerTimes menu{0, 0};
  bench::PeerTimes kept_decode{0, 0};
  double shown = 0;
  double shown_off = 0;
  double shown_hex = 0;
  double shown_decode = 0;
  bool frames_told = true;  // false when the program could not tell one of its first frames
  const auto add_shown = [&frames_told](double& total, double seconds) {
    frames_told = frames_told && seconds >= 0;
    total += seconds;
  };
  for (auto _ : state) {
    const bench::PeerTimes to_decode = run_times("F4 End Enter", true);  // the next run opens in Decode
    const bench::PeerTimes opened_decode = run_times("", true);
    add_shown(shown_decode, first_frame_seconds(true));
    const bench::PeerTimes to_text = run_times("F4 Home Enter", true);  // then in Text
    const bench::PeerTimes opened = run_times("", true);
    const bench::PeerTimes opened_off = run_times("", false);
    add_shown(shown, first_frame_seconds(true));
    add_shown(shown_off, first_frame_seconds(false));
    const bench::PeerTimes with_menu = run_times("F4 F2 F12", true);
    const bench::PeerTimes to_hex = run_times("F4 F2", true);  // and from here on in Hex
    const bench::PeerTimes opened_hex = run_times("", true);
    add_shown(shown_hex, first_frame_seconds(true));
    if (to_text.wall < 0 || opened.wall < 0 || opened_off.wall < 0 || with_menu.wall < 0 || to_hex.wall < 0 ||
        opened_hex.wall < 0 || to_decode.wall < 0 || opened_decode.wall < 0) {
      state.SkipWithError("vorn-script failed");
      return;
    }
    state.SetIterationTime(opened.wall);
    kept = {kept.wall + opened.wall, kept.cpu + opened.cpu};
    kept_hex = {kept_hex.wall + opened_hex.wall, kept_hex.cpu + opened_hex.cpu};
    kept_decode = {kept_decode.wall + opened_decode.wall, kept_decode.cpu + opened_decode.cpu};
    off = {off.wall + opened_off.wall, off.cpu + opened_off.cpu};
    menu = {menu.wall + with_menu.wall - to_hex.wall, menu.cpu + with_menu.cpu - to_hex.cpu};
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["first_frame_ms"] = 1e3 * kept.wall / runs;
  state.counters["first_frame_cpu_ms"] = 1e3 * kept.cpu / runs;
  state.counters["state_off_ms"] = 1e3 * off.wall / runs;
  state.counters["state_off_cpu_ms"] = 1e3 * off.cpu / runs;
  state.counters["first_frame_per_state_off"] = kept.wall / off.wall;
  state.counters["decode_first_frame_ms"] = 1e3 * kept_decode.wall / runs;
  state.counters["decode_first_frame_cpu_ms"] = 1e3 * kept_decode.cpu / runs;
  const auto shown_ms = [runs, frames_told](double total) { return frames_told ? 1e3 * total / runs : -1.0; };
  state.counters["shown_ms"] = shown_ms(shown);
  state.counters["state_off_shown_ms"] = shown_ms(shown_off);
  state.counters["hex_shown_ms"] = shown_ms(shown_hex);
  state.counters["decode_shown_ms"] = shown_ms(shown_decode);
  state.counters["shown_per_goal"] = shown_ms(shown) / 50;
  state.counters["hex_shown_per_goal"] = shown_ms(shown_hex) / 50;
  state.counters["decode_shown_per_goal"] = shown_ms(shown_decode) / 50;
  state.counters["first_frame_per_goal"] = kept.wall / runs / 50e-3;
  state.counters["hex_first_frame_ms"] = 1e3 * kept_hex.wall / runs;
  state.counters["hex_first_frame_cpu_ms"] = 1e3 * kept_hex.cpu / runs;
  state.counters["hex_first_frame_per_goal"] = kept_hex.wall / runs / 50e-3;
  state.counters["names_menu_ms"] = 1e3 * menu.wall / runs;
  state.counters["names_menu_cpu_ms"] = 1e3 * menu.cpu / runs;
  state.counters["names_menu_per_goal"] = menu.wall / runs / 50e-3;
}
BENCHMARK(open_with_kept_names)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

double percentile_99(std::vector<double> times) {
  std::ranges::sort(times);
  return times[times.size() * 99 / 100];
}

void add_name_with_its_write(benchmark::State& state) {
  constexpr int adds = 2000;
  const testing::TempDir dir;
  const std::string path = dir.path().string() + "/vorn/vorn.sqlite3";
  const FileFingerprint file{1 << 20, {}};
  StateDatabase database;
  if (!database.open(path) || !database.add_names(file, spread_names(file.size)).empty()) {
    state.SkipWithError("cannot fill the database");
    return;
  }
  const int peer = ::open((dir.path().string() + "/peer").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const std::string record(64, 'r');
  double ours = 0;
  double theirs = 0;
  std::uint64_t address = 1;
  for (auto _ : state) {
    std::vector<double> kept;
    std::vector<double> written;
    for (int i = 0; i < adds; ++i, address += 2) {
      const std::string text = name_of(i);
      auto start = std::chrono::steady_clock::now();
      database.keep_place(file, KeptName{0, 0, address, {}}, &text);
      kept.push_back(milliseconds_since(start));
      start = std::chrono::steady_clock::now();
      const bool ok = ::write(peer, record.data(), record.size()) == static_cast<ssize_t>(record.size()) &&
                      ::fdatasync(peer) == 0;
      written.push_back(milliseconds_since(start));
      if (!ok || !database.is_open()) {
        state.SkipWithError("a write failed");
        ::close(peer);
        return;
      }
    }
    ours += percentile_99(kept);
    theirs += percentile_99(written);
    state.SetIterationTime(percentile_99(kept) / 1e3);
  }
  ::close(peer);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["p99_ms"] = ours / runs;
  state.counters["fdatasync_p99_ms"] = theirs / runs;
  state.counters["p99_per_fdatasync"] = ours / theirs;
  state.counters["p99_per_goal"] = ours / runs / 2.0;
}
BENCHMARK(add_name_with_its_write)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void fingerprint_of_16_tib_sparse_file(benchmark::State& state) {
  const testing::TempDir dir;
  const std::string path = dir.path().string() + "/sparse";
  // 16 TiB less one block: ext4 takes no larger file.
  constexpr std::uint64_t size = (std::uint64_t{16} << 40) - 4096;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (fd >= 0) ::close(fd);
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  const std::vector<std::uint8_t> two_mib(2 * fingerprint_part, 0);
  double ours = 0;
  double ours_cpu = 0;
  double theirs = 0;
  for (auto _ : state) {
    const double cpu_before = bench::thread_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(fingerprint_of(fd, size));
    const double taken = milliseconds_since(start);
    ours_cpu += 1e3 * (bench::thread_cpu_seconds() - cpu_before);
    start = std::chrono::steady_clock::now();
    Sha256 hash;
    hash.add(two_mib);
    benchmark::DoNotOptimize(hash.finish());
    theirs += milliseconds_since(start);
    ours += taken;
    state.SetIterationTime(taken / 1e3);
  }
  ::close(fd);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["fingerprint_ms"] = ours / runs;
  state.counters["fingerprint_cpu_ms"] = ours_cpu / runs;
  state.counters["hash_in_memory_ms"] = theirs / runs;
  state.counters["fingerprint_per_hash"] = ours / theirs;
  state.counters["fingerprint_per_goal"] = ours / runs / 20.0;
}
BENCHMARK(fingerprint_of_16_tib_sparse_file)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

double heap_in_use() { return static_cast<double>(mallinfo2().uordblks); }

void memory_of_kept_names(benchmark::State& state) {
  if (!kept_home().ok()) {
    state.SkipWithError("cannot fill the database");
    return;
  }
  const std::optional<FileFingerprint> key = fingerprint_at(kept_home().file());
  const std::vector<KeptName> spread = spread_names(key->size);
  double peak = 0;
  double after = 0;
  double straight = 0;
  for (auto _ : state) {
    {
      StateDatabase database;
      database.open(kept_home().database_path());
      const double before = heap_in_use();
      NameStore store;
      double highest = 0;
      store.add_many([&](const NameStore::EntryTaker& take) {
        database.read_names(*key, [&](const KeptName& kept) {
          take(NameScope::global, kept.address, kept.text, NameKind::name);
          highest = std::max(highest, heap_in_use());
        });
      });
      highest = std::max(highest, heap_in_use());
      peak += highest - before;
      after += heap_in_use() - before;
      benchmark::DoNotOptimize(store.count());
    }
    const double before = heap_in_use();
    NameStore store;
    for (const KeptName& kept : spread) store.add(NameScope::global, kept.address, kept.text, NameKind::name);
    straight += heap_in_use() - before;
    benchmark::DoNotOptimize(store.count());
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["loaded_peak_MiB"] = peak / runs / (1 << 20);
  state.counters["loaded_MiB"] = after / runs / (1 << 20);
  state.counters["store_MiB"] = straight / runs / (1 << 20);
  state.counters["loaded_per_store"] = after / straight;
  state.counters["peak_per_store"] = peak / straight;
}
BENCHMARK(memory_of_kept_names)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorn
