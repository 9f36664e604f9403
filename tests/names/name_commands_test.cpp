/*
 * Drives the viewer headlessly with key strings and checks the screen rows for names and comments.
 * A plain file of 16-bit code covers naming, commenting, editing and hiding at the cursor. A PE
 * image with code at fixed offsets covers local names, naming a pointed-to address, and names
 * replacing numbers in operands. expect_screens starts a new headless run for each case, so every
 * key string repeats the steps that open the file and reach the address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// Substring search over each row separately: text cut by the screen width or split across rows is
// not found, which is why one test widens the screen to 100 columns.
bool shows(const HeadlessRun& run, std::string_view text) {
  return std::any_of(run.rows.begin(), run.rows.end(),
                     [text](const std::string& row) { return row.find(text) != std::string::npos; });
}

// 16 nops, a jump to itself, a call, and more nops: plain 16-bit code.
std::vector<std::uint8_t> plain_code() {
  std::vector<std::uint8_t> bytes(16, 0x90);
  const std::vector<std::uint8_t> code = {0xEB, 0xFE, 0xE8, 0x00, 0x00};
  bytes.insert(bytes.end(), code.begin(), code.end());
  // Padding to 200 bytes gives the views rows beyond the code, so the Hex view has rows below the
  // cursor for the name and comment lines.
  bytes.resize(200, 0x90);
  return bytes;
}

// The typical image with code at its entry point (.401000, offset 0x400): a call to .40100A,
// a push of the address .401010, and the doubleword .40100A at offset 0x480 (.401080), which
// the code at .401020 reads in three ways.
std::vector<std::uint8_t> image_with_code() {
  // The overwrites assume offset 0x400 is image address .401000, so 0x420 is .401020 and 0x480 is
  // .401080 by the same shift.
  std::vector<std::uint8_t> bytes = testing::build_pe(testing::typical_pe());
  const std::vector<std::uint8_t> code = {0xE8, 0x05, 0x00, 0x00, 0x00,  // call 40100A
                                          0x68, 0x10, 0x10, 0x40, 0x00,  // push 401010
                                          0xC3};
  std::copy(code.begin(), code.end(), bytes.begin() + 0x400);
  const std::vector<std::uint8_t> readers = {0xFF, 0x15, 0x80, 0x10, 0x40, 0x00,        // call d,[401080]
                                             0xA1, 0x80, 0x10, 0x40, 0x00,              // mov eax,[401080]
                                             0x8B, 0x04, 0x85, 0x80, 0x10, 0x40, 0x00,  // mov eax,[eax*4+401080]
                                             0xC3};
  std::copy(readers.begin(), readers.end(), bytes.begin() + 0x420);
  // Stored low byte first, these bytes hold .40100A, the call's target; naming .40100A therefore
  // makes each reader of .401080 end with ";&Target".
  const std::vector<std::uint8_t> pointer = {0x0A, 0x10, 0x40, 0x00};
  std::copy(pointer.begin(), pointer.end(), bytes.begin() + 0x480);
  return bytes;
}

// what labels the trace; every text in shown must appear on some row and no text in absent may
// appear.
struct ScreenCase {
  const char* what;
  std::string keys;
  std::vector<const char*> shown;
  std::vector<const char*> absent;
};

void expect_screens(const std::string& path, const std::vector<ScreenCase>& cases, ConsoleSize size = {80, 25}) {
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.what);
    const HeadlessRun run = run_headless({path}, c.keys, size);
    for (const char* text : c.shown) EXPECT_TRUE(shows(run, text)) << text;
    for (const char* text : c.absent) EXPECT_FALSE(shows(run, text)) << text;
  }
}

// The cases show that names compare ignoring ASCII case, that renaming frees the old name for
// reuse, and that ";" on an existing comment opens it for editing so End appends ("onetwo").
TEST(NameCommands, NamesAndCommentsAtTheCursorInAPlainFile) {
  const testing::TempDir dir;
  const std::string path = dir.write("code.bin", plain_code());
  expect_screens(path, {
      {"the edit line and its title", "Enter Shift-F12", {" Name at offset 00000000 "}, {}},
      {"the Hex view shows name and comment below the cursor",
       "Enter Shift-F12 \"Start\" Enter ; \"first\" Enter", {"00000040: Start", "00000050: ; first"}, {}},
      {"a name equal but for case", "Enter Shift-F12 \"Start\" Enter Right Shift-F12 \"sTART\" Enter",
       {"Name already used"}, {}},
      {"\";\" on a comment edits it", "Enter ; \"one\" Enter ; End \"two\" Enter", {"; onetwo"}, {"; one0"}},
      {"an empty text deletes", "Enter Shift-F12 \"Start\" Enter Shift-F12 PgUp Enter", {}, {"Start"}},
      {"Esc changes nothing", "Enter Shift-F12 \"Start\" Enter Shift-F12 \"Other\" Esc", {"Start"}, {"Other"}},
      {"renaming keeps one name", "Enter Shift-F12 \"Start\" Enter Shift-F12 \"Begin\" Enter Right Shift-F12 \"Start\" Enter",
       {}, {"Name already used"}},
      {"the Decode view labels the line and appends the comment",
       "Enter Enter Shift-F12 \"Start\" Enter ; \"the start\" Enter", {"Start:", "nop ;the start"}, {}},
      {"in the Decode view a comment belongs to the instruction at the cursor",
       "Enter Enter Down Down Right ; \"mid\" Enter", {"jmps        00000010 --\u21911 ;mid"}, {}},
      {"Alt-F11 hides the names of the Decode view", "Enter Enter Shift-F12 \"Start\" Enter Alt-F11",
       {}, {"Start"}},
      {"Alt-F11 again shows them", "Enter Enter Shift-F12 \"Start\" Enter Alt-F11 Alt-F11", {"Start:"}, {}},
  });
}

// The title's address form shows the kind of name: ".00401000" with image addresses shown makes a
// local name, and "00000400" with file offsets shown makes a global one.
TEST(NameCommands, LocalNamesInAnImage) {
  const testing::TempDir dir;
  const std::string path = dir.write("program.exe", image_with_code());
  expect_screens(path, {
      {"with image addresses shown the name is local", "Enter F5 \".401000\" Enter Shift-F12",
       {" Name at offset .00401000 "}, {}},
      {"with file offsets shown it is global", "Enter Alt-F1 F5 \"400\" Enter Shift-F12",
       {" Name at offset 00000400 "}, {}},
      {"a local name labels the call target and names it",
       "Enter Enter F5 \".40100A\" Enter Shift-F12 \"Target\" Enter F5 \".401000\" Enter /",
       {"call        Target", "Target:"}, {}},
      {"Alt-F12 names the address the doubleword holds",
       "Enter F5 \"480\" Enter Alt-F12 \"Pointed\" Enter Enter F5 \".401000\" Enter /",
       {"call        Pointed"}, {}},
      {"Alt-F12 title", "Enter F5 \"480\" Enter Alt-F12", {" Name at offset .0040100A "}, {}},
  });
}

// Numbers that are named addresses read as the names; a doubleword that holds a named address
// is noted as "&" and the name after the instruction that reads it.
TEST(NameCommands, NamesAsOperandsInAnImage) {
  const testing::TempDir dir;
  const std::string path = dir.write("program.exe", image_with_code());
  const std::string show_readers = " F5 \".401020\" Enter /";
  expect_screens(path, {
      {"without names the numbers stay", "Enter Enter" + show_readers,
       {"call        d,[000401080] --\u21911", "mov         eax,[000401080] --\u21932"}, {";&"}},
      {"a named pointer target", "Enter Enter F5 \".40100A\" Enter Shift-F12 \"Target\" Enter" + show_readers,
       {"call        d,[000401080] --\u21911 ;&Target", "mov         eax,[000401080] --\u21932 ;&Target"}, {}},
      {"a named slot", "Enter Enter F5 \".401080\" Enter Shift-F12 \"Slot\" Enter" + show_readers,
       {"call        d,[Slot]", "mov         eax,[Slot]", "[eax]*4[Slot]"}, {";&"}},
      {"a named immediate", "Enter Enter F5 \".401010\" Enter Shift-F12 \"Data\" Enter F5 \".401000\" Enter /",
       {"push        Data"}, {}},
      {"Alt-F11 hides them", "Enter Enter F5 \".40100A\" Enter Shift-F12 \"Target\" Enter" + show_readers + " Alt-F11",
       {"call        d,[000401080]"}, {";&Target"}},
  }, {100, 25});
}

// A plain file is not an image, so Alt-F12 beeps once and opens no edit line.
TEST(NameCommands, AltFTwelveNeedsAnImage) {
  const testing::TempDir dir;
  const HeadlessRun run = run_headless({dir.write("code.bin", plain_code())}, "Enter Alt-F12");
  EXPECT_EQ(run.beeps, 1);
  EXPECT_FALSE(shows(run, "Name at offset"));
}

// The line editor stops at 259 characters; names outside ASCII are shown as the screen's
// characters and compared without folding.
TEST(NameCommands, LongAndForeignNames) {
  const testing::TempDir dir;
  const std::string path = dir.write("code.bin", plain_code());
  // Typing 300 characters and then 259 at the next offset reports a duplicate, proving the first
  // was stored cut to 259. "ИМЯ" after "Имя" is accepted because non-ASCII letters are not folded.
  expect_screens(path, {
      {"a long name is cut to 259 characters",
       ("Enter Shift-F12 \"" + std::string(300, 'n') + "\" Enter Right Shift-F12 \"" + std::string(259, 'n') +
        "\" Enter").c_str(),
       {"Name already used"}, {}},
      {"Cyrillic names", "Enter Shift-F12 \"Имя\" Enter Right Shift-F12 \"ИМЯ\" Enter",
       {"00000040: ИМЯ"}, {"Name already used"}},
  });
}

}  // namespace
}  // namespace vorn
