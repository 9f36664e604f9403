#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "records/program_state.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::read_whole_file;
using testing::run_headless;

bool screen_shows(const HeadlessRun& run, std::string_view text) {
  return std::any_of(run.rows.begin(), run.rows.end(),
                     [text](const std::string& row) { return row.find(text) != std::string::npos; });
}

class ReplaceTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

// Each case replaces in a fresh file from the Hex view and compares the bytes after; Esc
// closes the message and F10-less quitting writes nothing more.
TEST_F(ReplaceTest, OverwritesMatchesInPlace) {
  struct Case {
    std::string_view name, before, keys, after, message;
  };
  const Case cases[] = {
      {"answer all", "xABxABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A", "xZZxZZxZZ", "Total replaces: 3"},
      {"yes and no", "xABxABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Y N Y", "xZZxABxZZ", "Total replaces: 2"},
      {"Alt-A quietly", "xABxABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Alt-A", "xZZxZZxZZ", "Total replaces: 3"},
      {"no to every match", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter N N", "xABxAB", "Target not found"},
      {"longer replacement", "xABxyz", "Ctrl-F3 \"4142\" Enter \"31323334\" Enter A", "x1234z", "Total replaces: 1"},
      {"shorter replacement", "xABCx", "Ctrl-F3 \"414243\" Enter \"31\" Enter A", "x1BCx", "Total replaces: 1"},
      {"wildcard keeps the byte", "xABCx", "Ctrl-F3 \"414243\" Enter \"31\" Alt-/ \"33\" Enter A", "x1B3x",
       "Total replaces: 1"},
      {"past the end of the file", "xxAB", "Ctrl-F3 \"4142\" Enter \"31323334\" Enter A", "xx12", "Total replaces: 1"},
      {"empty replacement counts", "ABAB", "Ctrl-F3 \"4142\" Enter Enter", "ABAB", "Total replaces: 2"},
      {"Esc at the prompt", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Y Esc", "xZZxAB", "Aborted by hacker"},
      {"other key stops", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Y Q", "xZZxAB", "Total replaces: 1"},
      {"window cancelled", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Esc", "xABxAB", ""},
      {"characters fold case", "xabxAB", "Ctrl-F3 Tab \"ab\" Enter \"cd\" Enter A", "xcdxcd", "Total replaces: 2"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("file", c.before);
    const HeadlessRun run = run_headless({file}, "Enter " + std::string(c.keys));
    if (!c.message.empty()) {
      EXPECT_TRUE(screen_shows(run, c.message)) << c.name;
    }
    const HeadlessRun closed = run_headless({dir.write("other", "x")}, "Esc");
    EXPECT_EQ(read_whole_file(file), c.after) << c.name;
  }
}

TEST_F(ReplaceTest, BlockScopeReplacesOnlyInsideTheBlock) {
  const std::string file = dir.write("file", "ABxxABxxAB");
  run_headless({file}, "Enter F5 \"3\" Enter * F5 \"7\" Enter * Ctrl-Home Ctrl-F3 F4 \"4142\" Enter \"5A5A\" Enter A");
  run_headless({dir.write("other", "x")}, "Esc");
  EXPECT_EQ(read_whole_file(file), "ABxxZZxxAB");
  const std::string unmarked = dir.write("unmarked", "ABxx");
  const HeadlessRun run = run_headless({unmarked}, "Enter Ctrl-F3 F4 \"4142\" Enter \"5A5A\" Enter");
  EXPECT_TRUE(screen_shows(run, "Block not marked"));
  run_headless({dir.write("other", "x")}, "Esc");
  EXPECT_EQ(read_whole_file(unmarked), "ABxx");
}

TEST_F(ReplaceTest, TheWindowShowsTheSeparatorAndThePrompt) {
  const std::string file = dir.write("file", "xABx");
  const HeadlessRun window = run_headless({file}, "Enter Ctrl-F3");
  EXPECT_TRUE(screen_shows(window, " Replace "));
  const HeadlessRun prompt = run_headless({file}, "Enter Ctrl-F3 \"4142\" Enter \"5A\" Enter");
  EXPECT_TRUE(screen_shows(prompt, "(Y)es, (N)o, (A)ll ?"));
}

TEST_F(ReplaceTest, AMatchAcrossTheWindowBoundaryIsReplacedWhole) {
  std::string bytes(3 * 262'144, '.');
  const std::size_t at = 262'144 - 2;
  bytes.replace(at, 4, "ABCD");
  const std::string file = dir.write("file", bytes);
  run_headless({file}, "Enter Ctrl-F3 \"41424344\" Enter \"31323334\" Enter A");
  run_headless({dir.write("other", "x")}, "Esc");
  std::string expected = bytes;
  expected.replace(at, 4, "1234");
  const std::string after = read_whole_file(file);
  EXPECT_EQ(after.size(), bytes.size());
  EXPECT_TRUE(after == expected);
}

TEST_F(ReplaceTest, TheModeOfAReadOnlyFileIsPutBack) {
  const std::string file = dir.write("file", "xABx");
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  run_headless({file}, "Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A");
  run_headless({dir.write("other", "x")}, "Esc");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444U);
}

}  // namespace
}  // namespace vorn
