// Names come from the system as UTF-8 and are shown as their own text wherever the program
// shows them: the status line, the title and the information screen. Nothing in a name acts
// on the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

// The byte where the name field starts in the status line's text: the position bar (a glyph of
// three bytes) and four blanks before it.
constexpr std::size_t name_field_start = 7;

bool any_row_has(const testing::HeadlessRun& run, const std::string& text) {
  for (const std::string& row : run.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(FileNamesShown, AsTheirOwnTextInTheStatusLineTitleAndInformationScreen) {
  struct Case {
    const char* name;
    const char* shown;
  };
  for (const Case& c : {Case{"тест.txt", "тест.txt"}, Case{"日本語.txt", "日本語.txt"}, Case{"café.txt", "café.txt"},
                        Case{"a\x1b[7mb", "a\xef\xbf\xbd[7mb"}, Case{"bad\xff\x07.txt", "bad\xef\xbf\xbd\xef\xbf\xbd.txt"},
                        Case{"e\xcc\x81\xe2\x80\xae", "e\xef\xbf\xbd\xef\xbf\xbd"}}) {
    const testing::TempDir dir;
    const std::string file = dir.write(c.name, "x\n");
    const testing::HeadlessRun run = testing::run_headless({file}, "");
    ASSERT_FALSE(run.rows.empty()) << c.name;
    EXPECT_EQ(run.rows[0].find(c.shown), name_field_start) << run.rows[0];
    EXPECT_EQ(run.title, std::string("Vorn: ") + c.shown);
    // The information screen shows the full name.
    const testing::HeadlessRun information = testing::run_headless({file}, "+Ctrl +Alt");
    EXPECT_TRUE(any_row_has(information, dir.path().string() + "/" + c.shown)) << c.name;
  }
}

// A name wider than its field is cut before a double-width character that would not fit
// whole, and the cut mark takes the last cell.
TEST(FileNamesShown, WideNameIsCutWhole) {
  const testing::TempDir dir;
  const std::string file = dir.write("日本語日本語日本語.txt", "x\n");
  const testing::HeadlessRun run = testing::run_headless({file}, "");
  // The field is 15 cells at 80 columns: seven characters of two cells, then the mark.
  EXPECT_EQ(run.rows[0].find("日本語日本語日\xe2\x96\xba "), name_field_start) << run.rows[0];
  EXPECT_EQ(run.title, "Vorn: 日本語日本語日本語.txt");
}

// The Ctrl-F9 menu of the files named on the command line shows each name as its own text too:
// a double-width character takes two cells and a control or an invalid byte shows as U+FFFD,
// so no name reaches the terminal as a sequence.
TEST(FileNamesShown, AsTheirOwnTextInTheMenuOfNamedFiles) {
  const testing::TempDir dir;
  const std::string names[] = {"тест.txt", "日本語.txt", "a\x1b[7mb", "bad\xff\x07.txt"};
  std::vector<std::string> files;
  for (const std::string& name : names) files.push_back(dir.write(name, "x\n"));
  const testing::HeadlessRun run = testing::run_headless(files, "Ctrl-F9");
  for (const char* shown : {"тест.txt", "日本語.txt", "a\xef\xbf\xbd[7mb", "bad\xef\xbf\xbd\xef\xbf\xbd.txt"}) {
    EXPECT_TRUE(any_row_has(run, dir.path().string() + "/" + shown)) << shown;
  }
  // The menu is as wide as its widest name in cells (the ten of "日本語.txt", not its thirteen
  // bytes): only the column of the cut mark stands between that name and the frame.
  int widest_rows = 0;
  for (const std::string& row : run.rows) {
    const std::size_t at = row.find("日本語.txt");
    if (at == std::string::npos) continue;
    ++widest_rows;
    const std::string after = row.substr(at + std::string_view("日本語.txt").size());
    EXPECT_TRUE(after.size() > 1 && after[0] == ' ' && after[1] != ' ') << row;
  }
  EXPECT_EQ(widest_rows, 1);
  EXPECT_FALSE(any_row_has(run, "?")) << "no name is converted with question marks";
}

}  // namespace
}  // namespace vorn
