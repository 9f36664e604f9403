// Running the viewer, or just the console, on the headless backend: keys in, screen out.
// Header-only, so that a test program links only the layers it uses.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "shell/run_program.h"
#include "platform/headless_backend.h"
#include "platform/key_names.h"

namespace vorn::testing {

// Queues a key script on the backend; the test fails on a token the script does not know.
inline void queue_keys(HeadlessBackend& backend, std::string_view keys) {
  const KeyScript script = parse_key_script(keys);
  EXPECT_EQ(script.error, "") << "unknown key token in: " << keys;
  backend.queue_script(script.steps);
}

// The console taken over by a headless backend for the length of a test.
class HeadlessConsole {
 public:
  explicit HeadlessConsole(ConsoleSize size = {80, 25}) : backend(size) {
    console_hooks = {};
    const std::string message = take_over_console(backend);
    EXPECT_EQ(message, "");
  }
  ~HeadlessConsole() {
    give_back_console();
    console_hooks = {};
  }
  HeadlessConsole(const HeadlessConsole&) = delete;
  HeadlessConsole& operator=(const HeadlessConsole&) = delete;

  void keys(std::string_view script) { queue_keys(backend, script); }
  // The presented row as UTF-8 text, trailing blanks removed. Frame and PC glyphs take several
  // bytes there: for positions by column use row_bytes.
  std::string row(int index) const { return backend.text_rows().at(static_cast<std::size_t>(index)); }
  // The presented row as CP866 bytes, one a column, the whole width.
  std::string row_bytes(int index) const { return backend.cp866_row(index); }

  HeadlessBackend backend;
};

// What a run of the viewer left: the screen as text and attributes, and how it ended.
struct HeadlessRun {
  bool ended = false;       // false: it waited for a key after the last one
  std::string message;      // the exit message when it ended
  int status = 0;           // the exit status when it ended
  std::vector<std::string> rows;
  std::vector<std::string> attributes;
  int beeps = 0;
  std::string title;
};

// Runs the viewer with `args` (without the program name) on `backend`, keys queued.
inline RunResult run_viewer(const std::vector<std::string>& args, HeadlessBackend& backend) {
  std::vector<std::string> words = {"vorn"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return run_program(static_cast<int>(words.size()), argv.data(), backend);
}

// Runs the viewer with `args` (without the program name) and the key script `keys`.
// With `typed_ahead`, the keys count as typed before the program asked for them.
inline HeadlessRun run_headless(const std::vector<std::string>& args, std::string_view keys,
                                ConsoleSize size = {80, 25}, bool typed_ahead = false) {
  HeadlessBackend backend(size);
  backend.set_type_ahead(typed_ahead);
  queue_keys(backend, keys);
  const RunResult result = run_viewer(args, backend);
  return {result.ended, result.message, result.status, backend.text_rows(), backend.attribute_rows(), backend.beeps(),
          backend.title()};
}

// A backend that calls `at_end` when the viewer waits for a key after the last one queued:
// the viewer stands where the keys left it, the file still open.
class ActsWhenKeysRunOut final : public HeadlessBackend {
 public:
  ActsWhenKeysRunOut(ConsoleSize size, std::function<void()> at_end) : HeadlessBackend(size), at_end_(std::move(at_end)) {}
  KeyEvent read_event() override {
    try {
      return HeadlessBackend::read_event();
    } catch (const InputExhausted&) {
      at_end_();
      throw;
    }
  }

 private:
  std::function<void()> at_end_;
};

// Runs the viewer on `path` with `keys` in a child process that is killed (SIGKILL) while it
// waits for the next key, with no shut-down and no close. True when it died so.
inline bool run_headless_then_kill(const std::string& path, std::string_view keys) {
  const pid_t child = ::fork();
  if (child == 0) {
    ActsWhenKeysRunOut backend({80, 25}, [] { ::kill(::getpid(), SIGKILL); });
    queue_keys(backend, keys);
    run_viewer({path}, backend);
    ::_exit(0);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// True when a row of the screen the run left holds `text`.
inline bool screen_shows(const HeadlessRun& run, std::string_view text) {
  for (const std::string& row : run.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace vorn::testing
