/*
 * Tests the names menu by running the program headless on a 0x200-byte file, typing keys, and
 * checking the screen rows, the beep count, or the cursor of current_file(). Quoted text in a key
 * string is typed; other words name keys. Most tests first create names and a comment in the Hex
 * view with five_entries, whose closing Home puts the cursor back at offset 0. Each table row then
 * adds menu keys and lists what must or must not show. A last test reads the answers of the shift
 * prompt directly.
 */
#include "names/names_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "headless_run.h"
#include "records/file_ring.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// A substring match in any row, so an absent text must not appear even inside a longer row.
bool shows(const HeadlessRun& run, std::string_view text) {
  return std::any_of(run.rows.begin(), run.rows.end(),
                     [text](const std::string& row) { return row.find(text) != std::string::npos; });
}

// Names typed in the Hex view: "Start" at 0, a comment at 1, abc1, abc2 and abd at 3, 4, 5.
constexpr const char* five_entries =
    "Enter Shift-F12 \"Start\" Enter Right ; \"hello\" Enter Right Right Shift-F12 \"abc1\" Enter "
    "Right Shift-F12 \"abc2\" Enter Right Shift-F12 \"abd\" Enter Home ";

// dir is declared before path, so it exists when path's initializer writes the file into it, and
// it lasts for the whole test.
class NamesMenuTest : public ::testing::Test {
 protected:
  HeadlessRun run(const std::string& keys) { return run_headless({path}, keys); }
  testing::TempDir dir;
  std::string path = dir.write("data.bin", std::string(0x200, 'x'));
};

// F2 cycles through "+;" (all), "-;" (names only), ";;" (comments only) and back. F9 sets a filter
// with folded matching, where a leading "!" excludes; "zz" shows as typed while nothing matches
// it. After F8 none of the texts show.
TEST_F(NamesMenuTest, RowsCaptionsAndDisplayModes) {
  struct Case {
    const char* keys;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  };
  const std::vector<Case> cases = {
      {"F12", {"+;", "  00000003  abc1", "  00000001 ;hello", "  00000000  Start"}, {}},
      {"F12 F2", {"-;", "  00000000  Start"}, {";hello"}},
      {"F12 F2 F2", {";;", ";hello"}, {"Start"}},
      {"F12 F2 F2 F2", {"+;", ";hello", "Start"}, {}},
      {"F12 F4", {"  00000000  Start"}, {}},
      {"F12 F9 \"AB*\" Enter", {"abc1", "abd"}, {"Start", "hello"}},
      {"F12 F9 \"!ab*\" Enter", {"Start", "hello"}, {"abc1"}},
      {"F12 F9 \"zz\" Enter", {"zz"}, {"Start", "abc1"}},
      {"F12 F8", {}, {"Start", "abc1", "hello"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun shown = run(std::string(five_entries) + c.keys);
    for (const char* text : c.shown) EXPECT_TRUE(shows(shown, text)) << text;
    for (const char* text : c.absent) EXPECT_FALSE(shows(shown, text)) << text;
  }
}

// The menu opens on the row of the entry at the cursor, so Enter at once stays at 0 and four
// Rights reach abc2 at 4. Esc leaves the cursor where it was.
TEST_F(NamesMenuTest, EnterGoesToTheEntryAndEscStays) {
  struct Case {
    const char* keys;
    std::uint64_t cursor;
  };
  const std::vector<Case> cases = {
      {"F12 Enter", 0},                 // the row of the cursor's entry is selected
      {"F12 Home Enter", 3},            // abc1 comes first by text
      {"F12 Home Down Down Enter", 5},  // abd
      {"F12 Home Esc", 0},
      {"Right Right Right Right F12 Enter", 4},  // the row of the cursor is selected
  };
  for (const Case& c : cases) {
    run(std::string(five_entries) + c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor) << c.keys;
  }
}

// The quick search over abc1, abc2 and abd.
TEST_F(NamesMenuTest, QuickSearchTypesCompletesAndRepeats) {
  // Where no Enter ends the keys the cursor stays at 0, where five_entries left it. The expected
  // beep counts rely on beeps under two seconds apart counting once.
  struct Case {
    const char* keys;
    std::uint64_t cursor;
    int beeps;
  };
  const std::vector<Case> cases = {
      {"F12 \"ab\" Tab", 0, 1},
      {"F12 \"abc\" Tab", 0, 1},
      {"F12 \"ab\" Tab \"c\"", 0, 1},
      {"F12 End \"ab\" Tab Enter", 3, 1},             // abc and abd differ: nothing added
      // Beeps less than two seconds apart sound once.
      {"F12 \"ab\" Tab \"c\" Tab \"*\" Enter", 4, 1},  // "*" goes on to abc2
      {"F12 \"abd\" Enter", 5, 0},
      {"F12 \"abx\" Enter", 3, 1},  // x matches nothing: removed again
      {"F12 \"s\" Enter", 0, 0},    // folded: "s" finds Start
  };
  for (const Case& c : cases) {
    const HeadlessRun shown = run(std::string(five_entries) + c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor) << c.keys;
    EXPECT_EQ(shown.beeps, c.beeps) << c.keys;
  }
}

// The quick-search line covers the filter in the bottom frame while typing; a move ends the
// search and the filter shows again.
TEST_F(NamesMenuTest, AMoveGivesTheFrameBackToTheFilter) {
  // With the filter "ab*" set, typing shows the search line: "a" followed by shade cells, which
  // hide the filter. A Down ends the search and shows the filter again.
  const std::string with_filter = std::string(five_entries) + "F12 F9 \"ab*\" Enter ";
  const HeadlessRun typing = run(with_filter + "\"a\"");
  EXPECT_TRUE(shows(typing, "a\u2591\u2591\u2591"));
  EXPECT_FALSE(shows(typing, "ab*"));
  const HeadlessRun moved = run(with_filter + "\"a\" Down");
  EXPECT_FALSE(shows(moved, "a\u2591\u2591\u2591"));
  EXPECT_TRUE(shows(moved, "ab*"));
}

// Each key that needs an entry beeps once on an empty store; the menu itself still opens in "+;".
TEST_F(NamesMenuTest, AnEmptyStoreRefusesTheKeysThatNeedEntries) {
  for (const char* keys : {"Enter F12 Enter", "Enter F12 F6", "Enter F12 F8", "Enter F12 F3", "Enter F12 \"a\""}) {
    EXPECT_EQ(run(keys).beeps, 1) << keys;
  }
  const HeadlessRun shown = run("Enter F12");
  EXPECT_TRUE(shows(shown, "+;"));
}

// The text is 100 L's and a Z. An arrow at the right edge marks text cut there, and one at the
// left marks scrolled text. Sixty Rights are more than needed; scrolling stops once "LZ" shows,
// with no arrow after it.
TEST_F(NamesMenuTest, LongTextsScrollWithMarks) {
  const std::string long_name(100, 'L');
  const HeadlessRun start = run("Enter Shift-F12 \"" + long_name + "Z\" Enter F12");
  EXPECT_TRUE(shows(start, "LLL\u2192")) << "the text goes on to the right";
  const HeadlessRun scrolled = run("Enter Shift-F12 \"" + long_name + "Z\" Enter F12 Right Right");
  EXPECT_TRUE(shows(scrolled, " \u2190LLL")) << "the text starts further left";
  std::string keys = "Enter Shift-F12 \"" + long_name + "Z\" Enter F12";
  for (int i = 0; i < 60; ++i) keys += " Right";
  const HeadlessRun end = run(keys);
  EXPECT_TRUE(shows(end, "LZ")) << "Right stops once the end of the longest text shows";
  EXPECT_FALSE(shows(end, "LZ \u2192"));
}

// "+" and "-" give hex distances, with "-10" as its 64-bit two's complement. A bare hex number
// reads as signed 32-bit, so FFFFFFFF becomes all ones. "=" gives a target, and a "t" suffix means
// decimal. Empty input, a lone sign, spaces, and non-hex text are invalid; value is checked only
// when valid.
TEST(ShiftAnswer, ReadsDistancesAndTargets) {
  struct Case {
    const char* text;
    bool valid;
    bool to_target;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"+0", true, false, 0},
      {"+10", true, false, 0x10},
      {"-10", true, false, ~std::uint64_t{0} - 0xF},
      {"FFFFFFFF", true, false, ~std::uint64_t{0}},  // a signed 32-bit number: -1
      {"=0", true, true, 0},
      {"=401000", true, true, 0x401000},
      {"10t", true, false, 10},
      {"", false, false, 0},
      {"+", false, false, 0},
      {"12 34", false, false, 0},
      {"xyz", false, false, 0},
  };
  for (const Case& c : cases) {
    const ShiftAnswer answer = read_shift_answer(c.text);
    EXPECT_EQ(answer.valid, c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(answer.to_target, c.to_target) << c.text;
    EXPECT_EQ(answer.value, c.value) << c.text;
  }
}

// F4 then Down Down selects abc1 at 3, so "+10" moves abc1, abc2 and abd to 0x13, 0x14 and 0x15
// while Start stays at 0. From abd, "-1" would land on abc2 and is refused. The "=" rows end with
// abc1 at 0x1FF after Ctrl-End, and with abd at 0x100 with the cursor at 0.
TEST_F(NamesMenuTest, ShiftMovesTheEntriesOfOneScopeFromTheSelectedOne) {
  struct Case {
    const char* keys;
    std::vector<const char*> shown;
  };
  const std::vector<Case> cases = {
      {"F12 F4 Down Down F6 PgUp \"+10\" Enter", {"3 names has been shifted"}},
      {"F12 F4 Down Down F6 PgUp \"+10\" Enter Esc F12 F4", {"  00000013  abc1", "  00000015  abd", "  00000000  Start"}},
      {"F12 F4 Down Down F6 PgUp \"-2\" Enter Esc F12 F4", {"  00000001  abc1", "  00000003  abd", "  00000001 ;hello"}},
      {"F12 F4 End F6 PgUp \"-1\" Enter", {"Offset already used"}},
      {"Ctrl-End F12 F4 Down Down F6 PgUp \"=0\" Enter Esc F12 F4", {"  000001FF  abc1", "  00000201  abd"}},
      {"F12 F4 End F6 PgUp \"=100\" Enter Esc F12 F4", {"  00000100  abd", "  00000004  abc2"}},
      {"F12 F4 F6", {" Shift globals ", "+0"}},
      {"F12 F4 F6 PgUp \"zz\" Enter", {"Invalid number"}},
      {"F12 F4 F6 PgUp \"0\" Enter", {"0 names has been shifted"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun shown = run(std::string(five_entries) + c.keys);
    for (const char* text : c.shown) EXPECT_TRUE(shows(shown, text)) << text;
  }
}

}  // namespace
}  // namespace vorn
