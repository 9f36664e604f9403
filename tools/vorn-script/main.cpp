// vorn-script: runs the viewer on the headless console with a script of keys and prints the
// screen it leaves (and how it ended), for tests and for looking at screens without a terminal.
// With --first-frame-clock it also prints, last, "first frame at: N": the monotonic clock in
// nanoseconds when the screen the program first waited for a key on was shown, for timing the
// way to the first frame apart from what runs after it.
// Exit status: 0; 1 when a text given with --expect is not on the screen left; 2 for a bad
// command line or key script.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <span>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/run_program.h"
#include "platform/headless_backend.h"
#include "platform/key_names.h"

namespace {

constexpr std::string_view usage =
    "usage: vorn-script [--size COLSxROWS] [--attrs] [--first-frame-clock] [--keys 'KEY ...' | --keys-file FILE] "
    "[--expect TEXT]... [--] ARGS...\n";

struct Options {
  vorn::ConsoleSize size{80, 25};
  bool attributes = false;
  bool first_frame_clock = false;
  bool keys_given = false;
  std::string keys;
  std::vector<std::string> expected;
  std::vector<char*> program_args;
};

int fail(std::string_view message) {
  std::fprintf(stderr, "vorn-script: %.*s\n%.*s", static_cast<int>(message.size()), message.data(),
               static_cast<int>(usage.size()), usage.data());
  return 2;
}

bool read_file(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

// Reads the options; returns "" or what is wrong with them.
std::string parse_options(int argc, char** argv, Options& options) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--attrs") {
      options.attributes = true;
    } else if (arg == "--first-frame-clock") {
      options.first_frame_clock = true;
    } else if (arg == "--size" && has_value) {
      const auto size = vorn::parse_console_size(argv[++i]);
      if (!size) return std::string("bad size: ") + argv[i];
      options.size = *size;
    } else if ((arg == "--keys" || arg == "--keys-file") && has_value) {
      if (options.keys_given) return "give --keys or --keys-file once";
      options.keys_given = true;
      if (arg == "--keys") options.keys = argv[++i];
      else if (!read_file(argv[++i], options.keys)) return std::string("cannot read ") + argv[i];
    } else if (arg == "--expect" && has_value) {
      options.expected.emplace_back(argv[++i]);
    } else if (arg.starts_with("--")) {
      return std::string("unknown option ") + argv[i];
    } else {
      break;
    }
  }
  options.program_args.push_back(argv[0]);
  for (; i < argc; ++i) options.program_args.push_back(argv[i]);
  options.program_args.push_back(nullptr);
  return {};
}

void print_lines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
}

// Tells on standard error each expected text that no row shows; true when every one is shown.
bool expectations_met(const std::vector<std::string>& expected, const std::vector<std::string>& rows) {
  bool met = true;
  for (const std::string& text : expected) {
    const bool shown = std::ranges::any_of(rows, [&text](const std::string& row) { return row.find(text) != std::string::npos; });
    if (!shown) std::fprintf(stderr, "vorn-script: not on the screen: %s\n", text.c_str());
    met = met && shown;
  }
  return met;
}

// The headless console noting when each screen is shown until a key is first asked for. A
// screen shown again unchanged (the key bar redrawn as it was, say) is not a new frame.
class FrameClockBackend final : public vorn::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void present(std::span<const vorn::ScreenCell> cells, vorn::ConsoleSize size) override {
    HeadlessBackend::present(cells, size);
    note_frame(cells);
  }
  void present_runs(std::span<const vorn::ScreenCell> cells, vorn::ConsoleSize size,
                    std::span<const vorn::CellRun> runs) override {
    HeadlessBackend::present_runs(cells, size, runs);
    note_frame(cells);
  }
  vorn::KeyEvent read_event() override {
    key_asked_ = true;
    return HeadlessBackend::read_event();
  }
  std::int64_t first_frame_nanoseconds() const { return first_frame_; }

 private:
  void note_frame(std::span<const vorn::ScreenCell> cells) {
    if (key_asked_ || std::ranges::equal(cells, shown_)) return;
    shown_.assign(cells.begin(), cells.end());
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    first_frame_ = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
  }

  bool key_asked_ = false;
  std::vector<vorn::ScreenCell> shown_;
  std::int64_t first_frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const std::string error = parse_options(argc, argv, options); !error.empty()) return fail(error);
  const vorn::KeyScript script = vorn::parse_key_script(options.keys);
  if (!script.error.empty()) return fail("unknown key: " + script.error);

  FrameClockBackend backend(options.size);
  backend.queue_script(script.steps);
  const vorn::RunResult result = vorn::run_program(static_cast<int>(options.program_args.size()) - 1,
                                                   options.program_args.data(), backend);
  print_lines(backend.text_rows());
  if (options.attributes) {
    std::printf("--\n");
    print_lines(backend.attribute_rows());
  }
  if (result.ended) std::printf("exit: %s\n", result.message.c_str());
  if (options.first_frame_clock) std::printf("first frame at: %lld\n", static_cast<long long>(backend.first_frame_nanoseconds()));
  return expectations_met(options.expected, backend.text_rows()) ? 0 : 1;
}
