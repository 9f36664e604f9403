// Search and replace through the files named on the command line, end to end on the headless
// backend: the walk from file to file, its end back in the start file, Esc during a file
// change, and the bytes of every file after a replace.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::read_whole_file;
using testing::run_headless;
using testing::screen_shows;

bool title_names(std::string_view title, std::string_view name) { return title.ends_with(": " + std::string(name)); }

// Which of the files the title names: the file on the screen when the run stopped.
std::string shown_file(const HeadlessRun& run, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (title_names(run.title, name)) return name;
  }
  return "(none: " + run.title + ")";
}

class FilesPassTest : public ::testing::Test {
 protected:
  testing::TempDir dir;

  std::vector<std::string> write_files(const std::vector<std::string>& names, const std::vector<std::string>& bytes) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < names.size(); ++i) paths.push_back(dir.write(names[i], bytes[i]));
    return paths;
  }
};

// F4 twice turns the scope from File to Arg (all listed files); F2 turns the direction.
TEST_F(FilesPassTest, ASearchGoesOnInTheNextListedFile) {
  struct Case {
    std::string_view name, keys, file, message;
  };
  // Only b.bin holds "AB"; the search starts in a.bin.
  const Case cases[] = {
      {"forward to the next file", "Enter F7 F4 F4 \"4142\" Enter", "b.bin", ""},
      {"backward through the previous files, wrapping", "Enter F7 F4 F4 F2 \"4142\" Enter", "b.bin", ""},
      {"back in the file where the walk began", "Enter F7 F4 F4 \"4142\" Enter Shift-F7", "b.bin",
       "End of filArg search"},
      {"found nowhere", "Enter F7 F4 F4 \"5A5A\" Enter", "a.bin", "End of filArg search"},
      {"the file scope stays in the file", "Enter F7 \"4142\" Enter", "a.bin", "Target not found"},
      {"the text view searches on in its own mode", "F7 F4 F4 \"AB\" Enter", "b.bin", ""},
  };
  const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
  for (const Case& c : cases) {
    const auto paths = write_files(names, {"........", "....AB..", "........"});
    const HeadlessRun run = run_headless(paths, c.keys);
    EXPECT_EQ(shown_file(run, names), c.file) << c.name;
    if (!c.message.empty()) {
      EXPECT_TRUE(screen_shows(run, c.message)) << c.name;
    } else {
      EXPECT_FALSE(screen_shows(run, "End of filArg search")) << c.name;
    }
  }
}

// The match in the next file is shown in the mode of the search: the Hex view's cursor row.
TEST_F(FilesPassTest, TheNextFileOpensInTheModeOfTheSearch) {
  const std::vector<std::string> names = {"a.bin", "b.bin"};
  const auto paths = write_files(names, {"........", std::string(0x40, '.') + "AB"});
  const HeadlessRun run = run_headless(paths, "Enter F7 F4 F4 \"4142\" Enter");
  EXPECT_EQ(shown_file(run, names), "b.bin");
  EXPECT_TRUE(screen_shows(run, "00000040:  41 42")) << "the Hex view shows the match";
}

// A backend on which typed keys wait unread until the walk has opened `second`: an Esc typed
// then is what the file change finds.
class TypedDuringFileChange final : public HeadlessBackend {
 public:
  TypedDuringFileChange(std::string second) : second_(std::move(second)) {}
  bool take_waiting(bool (*matches)(const KeyEvent&)) override {
    if (!arrived()) return false;
    set_type_ahead(true);
    const bool taken = HeadlessBackend::take_waiting(matches);
    set_type_ahead(false);
    return taken;
  }

 private:
  bool arrived() { return title_names(title(), second_); }
  std::string second_;
};

TEST_F(FilesPassTest, EscDuringTheFileChangeAbortsTheWalk) {
  const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
  auto paths = write_files(names, {"........", "........", "..AB...."});
  TypedDuringFileChange backend("b.bin");
  testing::queue_keys(backend, "Enter F7 F4 F4 \"4142\" Enter Esc");
  std::vector<std::string> words = {"vorn"};
  words.insert(words.end(), paths.begin(), paths.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  const RunResult result = run_program(static_cast<int>(argv.size()), argv.data(), backend);
  EXPECT_FALSE(result.ended);
  const std::vector<std::string> rows = backend.text_rows();
  const bool aborted = std::any_of(rows.begin(), rows.end(),
                                   [](const std::string& row) { return row.find("Aborted by hacker") != std::string::npos; });
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(title_names(backend.title(), "b.bin")) << "the walk stopped in the file it had opened";
}

// Replace through three files: the prompts of every file, the answers carried on, the bytes of
// all three files afterwards.
TEST_F(FilesPassTest, AReplaceGoesThroughEveryListedFile) {
  struct Case {
    std::string_view name, keys;
    std::array<std::string_view, 3> after;
    std::string_view message;
  };
  const std::array<std::string_view, 3> before = {"xABxAB", "..AB..", "AB.AB."};
  const Case cases[] = {
      {"yes and no in turn", "Enter Ctrl-F3 F4 F4 \"4142\" Enter \"5A5A\" Enter Y N Y N Y",
       {"xZZxAB", "..ZZ..", "AB.ZZ."}, "End of filArg search"},
      {"all carries into the next files", "Enter Ctrl-F3 F4 F4 \"4142\" Enter \"5A5A\" Enter A",
       {"xZZxZZ", "..ZZ..", "ZZ.ZZ."}, "End of filArg search"},
      {"all quietly", "Enter Ctrl-F3 F4 F4 \"4142\" Enter \"5A5A\" Enter Alt-A", {"xZZxZZ", "..ZZ..", "ZZ.ZZ."},
       "End of filArg search"},
      {"backward: the previous files, last match first",
       "Enter Ctrl-F3 F4 F4 F2 \"4142\" Enter \"5A5A\" Enter Y N Y N Y", {"xABxZZ", "..ZZ..", "AB.ZZ."},
       "End of filArg search"},
      {"Esc in the second file", "Enter Ctrl-F3 F4 F4 \"4142\" Enter \"5A5A\" Enter Y Y Esc",
       {"xZZxZZ", "..AB..", "AB.AB."}, "Aborted by hacker"},
      {"another key stops in the second file", "Enter Ctrl-F3 F4 F4 \"4142\" Enter \"5A5A\" Enter Y Y Q",
       {"xZZxZZ", "..AB..", "AB.AB."}, ""},
      {"the text view replaces characters", "Ctrl-F3 F4 F4 \"ab\" Enter \"q\" Enter A", {"xqBxqB", "..qB..", "qB.qB."},
       "End of filArg search"},
  };
  const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
  for (const Case& c : cases) {
    const auto paths = write_files(names, {std::string(before[0]), std::string(before[1]), std::string(before[2])});
    const HeadlessRun run = run_headless(paths, c.keys);
    if (!c.message.empty()) {
      EXPECT_TRUE(screen_shows(run, c.message)) << c.name;
    }
    EXPECT_FALSE(screen_shows(run, "Total replaces")) << c.name << ": no total across files";
    run_headless({dir.write("other", "x")}, "Esc");
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(read_whole_file(paths[i]), c.after[i]) << c.name << " " << i;
  }
}

// Records every console title, where a progress display shows its percentage.
class TitleRecordingBackend final : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void set_title(std::string_view text) override {
    titles.emplace_back(text);
    HeadlessBackend::set_title(text);
  }
  std::vector<std::string> titles;
};

bool showed_progress(const std::vector<std::string>& titles) {
  return std::any_of(titles.begin(), titles.end(), [](const std::string& title) { return title.find('%') != std::string::npos; });
}

// Files long enough for a search to show its progress, with the match in their last bytes: a
// replace in one file shows the bar, a replace across the files does not.
TEST_F(FilesPassTest, AReplaceAcrossFilesShowsNoProgress) {
  std::string long_file(3 << 20, '.');
  long_file.replace(long_file.size() - 2, 2, "AB");
  const auto paths = write_files({"a.bin", "b.bin", "c.bin"}, {long_file, long_file, long_file});
  struct Case {
    std::string_view keys;
    bool progress;
  };
  for (const Case& c : {Case{"Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A", true},
                        Case{"Enter Ctrl-F3 F4 F4 \"4142\" Enter \"5A5A\" Enter A", false}}) {
    for (const std::string& path : paths) dir.write(path.substr(path.rfind('/') + 1), long_file);
    TitleRecordingBackend backend({80, 25});
    testing::queue_keys(backend, c.keys);
    std::vector<std::string> words = {"vorn", paths[0], paths[1], paths[2]};
    std::vector<char*> argv = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), nullptr};
    run_program(4, argv.data(), backend);
    EXPECT_EQ(showed_progress(backend.titles), c.progress) << c.keys;
    EXPECT_EQ(read_whole_file(paths[1]).substr(long_file.size() - 2), c.progress ? "AB" : "ZZ") << c.keys;
  }
}

// An answer A in one replace does not carry into the next replace command, whatever its scope.
TEST_F(FilesPassTest, ANewReplaceAsksAgain) {
  const std::vector<std::string> names = {"a.bin", "b.bin"};
  const auto paths = write_files(names, {"xABxAB", "xAB"});
  const HeadlessRun run = run_headless(
      paths, "Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A Esc Ctrl-F3 \"5A5A\" F4 F4 Enter \"5959\" Enter");
  EXPECT_TRUE(screen_shows(run, "(Y)es, (N)o, (A)ll ?"));
  run_headless({dir.write("other", "x")}, "Esc");
  EXPECT_EQ(read_whole_file(paths[0]), "xZZxZZ");
}

// With the pattern in no file, each file is visited once and the replace ends in the start file.
TEST_F(FilesPassTest, AReplaceFoundNowhereEndsInTheStartFile) {
  const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
  const auto paths = write_files(names, {"aaaa", "bbbb", "cccc"});
  const HeadlessRun run = run_headless(paths, "Ctrl-F11 Ctrl-F3 F4 F4 \"zz\" Enter \"yy\" Enter");
  EXPECT_EQ(shown_file(run, names), "c.bin");
  EXPECT_TRUE(screen_shows(run, "End of filArg search"));
  EXPECT_FALSE(screen_shows(run, "Target not found"));
}

}  // namespace
}  // namespace vorn
