#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "records/file_ring.h"
#include "state/state_database.h"
#include "state_home.h"
#include "temp_files.h"
#include "ui/input_history.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;
using testing::screen_shows;

// The files of the last runs are listed by Ctrl-Backspace in a new one, with their modes,
// offsets and marks, and one of them opens where it was left.
TEST(KeptHistory, TheFilesOfTheLastRunsAreInTheFileHistory) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string first = dir.write("first.bin", std::string(0x4000, 'a'));
  const std::string second = dir.write("second.bin", std::string(0x4000, 'b'));
  const std::string third = dir.write("third.bin", std::string(0x4000, 'c'));
  run_headless({first}, "Enter F5 \"1230\" Enter");
  run_headless({second}, "Ctrl-Backspace Space Esc");  // marks the second file
  const HeadlessRun listed = run_headless({third}, "Ctrl-Backspace", {120, 25});
  EXPECT_TRUE(screen_shows(listed, "Text\u2502" "00000000\u2502" + third));
  EXPECT_TRUE(screen_shows(listed, "\u2022Text\u2502" "00000000\u2502" + second));
  EXPECT_TRUE(screen_shows(listed, " Hex \u2502" "00001230\u2502" + first));

  // A mark set on a file of an earlier run that this run did not open is kept too.
  run_headless({third}, "Ctrl-Backspace End Space Esc");
  EXPECT_TRUE(screen_shows(run_headless({third}, "Ctrl-Backspace", {120, 25}), "\u2022Hex \u2502" "00001230\u2502" + first));

  run_headless({third}, "Ctrl-Backspace End Enter");
  EXPECT_EQ(current_file().name(), first);
  EXPECT_EQ(current_file().mode, 2u);
  EXPECT_EQ(current_file().cursor_offset, 0x1230u);
}

// A file removed from the history is not listed in the next run.
TEST(KeptHistory, ARemovedFileStaysRemoved) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string first = dir.write("first.bin", std::string(0x100, 'a'));
  const std::string second = dir.write("second.bin", std::string(0x100, 'b'));
  run_headless({first}, "");
  run_headless({second}, "Ctrl-Backspace Down F8 Esc");
  const HeadlessRun listed = run_headless({second}, "Ctrl-Backspace", {120, 25});
  EXPECT_FALSE(screen_shows(listed, first));
  EXPECT_EQ(file_ring.count, 1);
}

// An entry renamed in the history is kept under its new name only: opened under it, or not
// found there and left in the history.
TEST(KeptHistory, ARenamedFileIsKeptUnderItsNewNameOnly) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string first = dir.write("first.bin", std::string(0x100, 'a'));
  const std::string second = dir.write("second.bin", std::string(0x100, 'b'));
  const std::string third = dir.write("third.bin", std::string(0x100, 'c'));
  const std::string missing = (dir.path() / "missing.bin").string();
  run_headless({first}, "");
  run_headless({second}, "Ctrl-Backspace Down Ctrl-Enter \"third.bin\" Enter");
  HeadlessRun listed = run_headless({second}, "Ctrl-Backspace", {120, 25});
  EXPECT_FALSE(screen_shows(listed, first));
  EXPECT_TRUE(screen_shows(listed, third));

  run_headless({second}, "Ctrl-Backspace End Ctrl-Enter \"missing.bin\" Enter Esc Esc");
  listed = run_headless({second}, "Ctrl-Backspace", {120, 25});
  EXPECT_FALSE(screen_shows(listed, third));
  EXPECT_TRUE(screen_shows(listed, missing));
}

// When the file named cannot be opened, the file history (not the browser) offers the files
// of earlier runs once the message is closed.
TEST(KeptHistory, TheFilesOfEarlierRunsAreOfferedWhenTheFirstCannotBeOpened) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string first = dir.write("first.bin", std::string(0x100, 'a'));
  run_headless({first}, "");
  const std::string missing = (dir.path() / "missing.bin").string();
  const HeadlessRun offered = run_headless({missing}, "Esc", {120, 25});
  EXPECT_TRUE(screen_shows(offered, "Text\u2502" "00000000\u2502" + first));
  run_headless({missing}, "Esc End Enter");
  EXPECT_EQ(current_file().name(), first);
}

// The texts entered in each input history are there in the next run, newest first, as many
// as the history holds.
TEST(KeptHistory, TheInputHistoriesOfTheLastRunsAreThere) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("file.bin", std::string(0x4000, 'a'));
  std::string keys = "Enter";
  for (int index = 0; index < 40; ++index) keys += " F5 \"" + std::to_string(100 + index) + "\" Enter";
  run_headless({path}, keys);
  run_headless({path}, "F5 \"77\" Enter");
  run_headless({path}, "");
  const std::vector<std::string_view> texts = history_entries(history_number::go_to);
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(history_shapes[history_number::go_to].capacity));
  EXPECT_EQ(texts[0], "77");
  EXPECT_EQ(texts[1], "139");
  EXPECT_EQ(texts.back(), "109");
}

// Two viewers at once, each writing its files and texts between the other's writes: the
// histories keep both.
TEST(KeptHistory, TwoViewersAtOnceLoseNothingOfTheOther) {
  const testing::StateHome home;
  StateDatabase one;
  StateDatabase two;
  ASSERT_TRUE(one.open(home.database()));
  ASSERT_TRUE(two.open(home.database()));
  const KeptHistoryFile a{"/a", 1, 0x10, 0x100, false};
  const KeptHistoryFile b{"/b", 2, 0x20, 0x200, true};
  const KeptHistoryFile c{"/c", 3, 0x30, 0x300, false};
  one.keep_history_files({a}, 24);
  two.keep_history_files({b}, 24);
  one.keep_history_files({c, a}, 24);
  EXPECT_EQ(two.history_files(24), (std::vector<KeptHistoryFile>{c, a, b}));
  EXPECT_EQ(one.history_files(2), (std::vector<KeptHistoryFile>{c, a}));
  one.keep_history_files({a}, 2);
  EXPECT_EQ(two.history_files(24), (std::vector<KeptHistoryFile>{a, c})) << "the oldest beyond the size go";

  one.keep_input_text(0, "one", 3);
  two.keep_input_text(0, "two", 3);
  one.keep_input_text(0, "three", 3);
  two.keep_input_text(0, "one", 3);
  two.keep_input_text(5, "elsewhere", 3);
  EXPECT_EQ(one.input_texts(0, 3), (std::vector<std::string>{"one", "three", "two"}));
  one.keep_input_text(0, "four", 3);
  EXPECT_EQ(two.input_texts(0, 3), (std::vector<std::string>{"four", "one", "three"}));
  EXPECT_EQ(two.input_texts(5, 3), (std::vector<std::string>{"elsewhere"}));
  EXPECT_EQ(one.take_notice(), "");
  EXPECT_EQ(two.take_notice(), "");
}

}  // namespace
}  // namespace vorn
