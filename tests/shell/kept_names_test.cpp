#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "headless_run.h"
#include "records/file_ring.h"
#include "state/file_fingerprint.h"
#include "state/sqlite_handles.h"
#include "state/state_database.h"
#include "state_home.h"
#include "temp_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::HeadlessRun;
using testing::run_headless;
using testing::screen_shows;

// Each run goes to the Hex view through the mode menu, whatever view the file was left in.
constexpr const char* add_name_and_comment = "F4 F2 Shift-F12 \"Start\" Enter ; \"first\" Enter";
constexpr const char* open_names_menu = "F4 F2 F12";
constexpr const char* kept_name_row = "  00000000  Start";
constexpr const char* kept_comment_row = "  00000000 ;first";

std::string some_bytes() { return std::string(300, 'a') + std::string(300, 'b'); }

bool menu_lists_kept_entries(const std::string& path, const char* keys = open_names_menu) {
  const HeadlessRun run = run_headless({path}, keys);
  return screen_shows(run, kept_name_row) && screen_shows(run, kept_comment_row);
}

// A first run on `path` makes the database, then another program runs `sql` on it. The
// connection stays open, so that a transaction it began keeps its lock.
SqliteConnection tampered_database(const std::string& database, const std::string& path, const char* sql) {
  run_headless({path}, "");
  SqliteConnection other;
  EXPECT_EQ(other.open(database), SQLITE_OK);
  EXPECT_EQ(other.run(sql), SQLITE_OK);
  return other;
}

// Names found again after a restart, for a copy and for a moved file; a file whose content
// changed does not get them.
TEST(KeptNames, FoundAgainForTheSameContentWhereverItIs) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("first.bin", some_bytes());
  run_headless({path}, add_name_and_comment);
  EXPECT_TRUE(fs::exists(home.database()));

  EXPECT_TRUE(menu_lists_kept_entries(path)) << "after a restart";
  const std::string copy = (dir.path() / "copy.bin").string();
  fs::copy_file(path, copy);
  EXPECT_TRUE(menu_lists_kept_entries(copy)) << "for a copy";
  const std::string moved = (dir.path() / "moved.bin").string();
  fs::rename(path, moved);
  EXPECT_TRUE(menu_lists_kept_entries(moved)) << "for a moved file";
  std::string changed = some_bytes();
  changed[400] = 'c';
  const std::string other = dir.write("changed.bin", changed);
  const HeadlessRun run = run_headless({other}, open_names_menu);
  EXPECT_FALSE(screen_shows(run, "Start"));
}

// Each change is written when it is made: deleting a name, a shift and a clear are found so
// after the next start.
TEST(KeptNames, EveryKindOfChangeIsKept) {
  struct Case {
    const char* what;
    const char* change;
    std::vector<const char*> shown;
    std::vector<const char*> absent;
  };
  const std::vector<Case> cases = {
      {"a name deleted by an empty text", "F4 F2 Shift-F12 PgUp Enter", {kept_comment_row}, {"Start"}},
      {"a name renamed", "F4 F2 Shift-F12 \"Begin\" Enter", {"  00000000  Begin"}, {"Start"}},
      {"a shift", "F4 F2 F12 F4 F6 PgUp \"+10\" Enter", {"  00000010  Start", "  00000010 ;first"}, {kept_name_row}},
      {"a clear", "F4 F2 F12 F8", {}, {"Start", "first"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::StateHome home;
    const testing::TempDir dir;
    const std::string path = dir.write("file.bin", some_bytes());
    run_headless({path}, add_name_and_comment);
    run_headless({path}, c.change);
    const HeadlessRun run = run_headless({path}, open_names_menu);
    for (const char* text : c.shown) EXPECT_TRUE(screen_shows(run, text)) << text;
    for (const char* text : c.absent) EXPECT_FALSE(screen_shows(run, text)) << text;
  }
}

// A viewer killed right after the name was confirmed (no shut-down, no close) loses nothing.
TEST(KeptNames, AKilledViewerKeepsTheNameItConfirmed) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("file.bin", some_bytes());
  ASSERT_TRUE(testing::run_headless_then_kill(path, add_name_and_comment));
  EXPECT_TRUE(menu_lists_kept_entries(path));
}

// The viewer goes on with the names in memory; the fault is told once with the file's name.
TEST(KeptNames, ADatabaseFaultIsToldAndTheViewerWorksOn) {
  struct Case {
    const char* what;
    const char* tamper;     // what another program does to the database
    const char* told_keys;  // the keys after which the fault is on the screen
    const char* on_keys;    // the fault dismissed, a name and a comment made and the menu opened
  };
  const std::vector<Case> cases = {
      {"newer schema", "PRAGMA user_version=7", "", "Esc Enter Shift-F12 \"Start\" Enter ; \"first\" Enter F12"},
      {"locked past the busy timeout", "BEGIN IMMEDIATE", "Enter Shift-F12 \"Start\" Enter",
       "Enter Shift-F12 \"Start\" Enter Esc ; \"first\" Enter F12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::StateHome home;
    const testing::TempDir dir;
    const std::string path = dir.write("file.bin", some_bytes());
    const SqliteConnection other = tampered_database(home.database(), path, c.tamper);
    const std::string told = "Names, bookmarks and histories are not being saved: ";
    const HeadlessRun run = run_headless({path}, c.told_keys, {160, 25});
    EXPECT_TRUE(screen_shows(run, told)) << "told at the fault";
    const HeadlessRun on = run_headless({path}, c.on_keys, {160, 25});
    EXPECT_TRUE(screen_shows(on, kept_name_row));
    EXPECT_TRUE(screen_shows(on, kept_comment_row));
    EXPECT_FALSE(screen_shows(on, told)) << "told once";
  }
}

// The fault told when the file opens takes no key meant for the viewer: the first key typed
// closes it and acts; Esc, Enter and Space only close it.
TEST(KeptNames, TheFaultNoticeLosesNoKeystroke) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("file.bin", some_bytes());
  const SqliteConnection other = tampered_database(home.database(), path, "PRAGMA user_version=7");
  const std::string told = "Names, bookmarks and histories are not being saved: ";
  struct Case {
    const char* keys;
    std::uint32_t mode;  // the view shown at the end: the mode menu took F4 F2 (Hex)
    bool notice_up;
  };
  for (const Case& c : {Case{"F4 F2", 2, false}, Case{"Esc F4 F2", 2, false}, Case{"Enter Space F4 F2", 2, false},
                        Case{"", 1, true}}) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun run = run_headless({path}, c.keys, {160, 25});
    EXPECT_EQ(current_file().mode, c.mode);
    EXPECT_EQ(screen_shows(run, told), c.notice_up);
  }
}

// Names kept for `path`, written straight into the database as an import would: clashes of
// text, a Cyrillic text and a name longer than the store holds among them.
void keep_names_for(const std::string& path, const std::vector<KeptName>& entries) {
  std::string problem;
  const std::optional<FileFingerprint> key = fingerprint_of_file(path, problem);
  ASSERT_TRUE(key) << problem;
  StateDatabase database;
  ASSERT_TRUE(database.open(state_database_path()));
  ASSERT_TRUE(database.add_names(*key, entries).empty());
}

// A view opened with names waiting asks the database for the places it shows; each screen is
// the one it shows once all the names are read (F12 Esc reads them).
TEST(KeptNames, ViewsShowTheNamesOfThePlacesAsWhenAllAreRead) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("file.bin", some_bytes());
  keep_names_for(path, {KeptName{0, 0, 0x0, "start"}, KeptName{0, 0, 0x4, "START"}, KeptName{0, 1, 0x4, "second"},
                        KeptName{0, 1, 0x0, "first"}, KeptName{0, 0, 0x8, "кириллица"}, KeptName{0, 0, 0xC, "КИРИЛЛИЦА"},
                        KeptName{0, 1, 0xC, "third"}, KeptName{1, 0, 0x10, "start"},
                        KeptName{0, 0, 0x200, std::string(300, 'x')}});
  const struct {
    const char* keys;
    const char* shown;  // a text the screen must show, so that the names are there to compare
  } cases[] = {
      {"F4 F2 F5 0 Enter", "start"},
      {"F4 F2 F5 4 Enter", "; second"},
      {"F4 F2 F5 C Enter", "; third"},
      {"F4 End Enter F5 0 Enter", "start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun asked = run_headless({path}, c.keys, {120, 30});
    const HeadlessRun all_read = run_headless({path}, std::string("F12 Esc ") + c.keys, {120, 30});
    EXPECT_TRUE(screen_shows(asked, c.shown));
    EXPECT_EQ(asked.rows, all_read.rows);
  }
}

// Damage inside the database is found by the check once the first frame is shown: the file is
// set aside, the names it held are not shown, and what is done next is kept in a new one.
TEST(KeptNames, DamageInsideTheDatabaseIsFoundOnceTheFileIsShown) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("file.bin", some_bytes());
  std::vector<KeptName> many;
  for (std::uint64_t i = 0; i < 3000; ++i) many.push_back(KeptName{0, 1, i, "comment " + std::to_string(i) + std::string(40, '.')});
  keep_names_for(path, many);
  run_headless({path}, "F4 F2");  // the next run opens in the Hex view, with a comment at the cursor
  std::int64_t root = 0;
  std::int64_t page_size = 0;
  {
    SqliteConnection connection;
    ASSERT_EQ(connection.open(home.database()), SQLITE_OK);
    SqliteStatement select(connection, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema WHERE name = 'names'");
    ASSERT_EQ(select.step(), SQLITE_ROW);
    root = select.integer(0);
    page_size = select.integer(1);
  }
  {
    std::fstream file(home.database(), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((root - 1) * page_size);
    const std::string garbage(static_cast<std::size_t>(page_size), 'G');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(file.good());
  }
  const HeadlessRun run = run_headless({path}, "", {250, 25});
  EXPECT_TRUE(screen_shows(run, "The damaged " + home.database() + " was kept as "));
  EXPECT_TRUE(screen_shows(run, "; a new one is made"));
  int aside = 0;
  for (const auto& item : fs::directory_iterator(home.folder())) {
    aside += item.path().filename().string().starts_with("vorn.sqlite3.damaged-2") ? 1 : 0;
  }
  EXPECT_EQ(aside, 1);
  const HeadlessRun shown = run_headless({path}, "Esc", {160, 25});
  EXPECT_FALSE(screen_shows(shown, "comment 0...")) << "the names of the damaged file are gone";
  run_headless({path}, add_name_and_comment);
  EXPECT_TRUE(menu_lists_kept_entries(path)) << "kept in the new database";
}

TEST(KeptNames, TurnedOffNothingIsMadeOrRead) {
  struct Case {
    const char* what;
    bool option;
  };
  for (const Case& c : {Case{"VORN_STATE=off", false}, Case{"--no-state", true}}) {
    SCOPED_TRACE(c.what);
    const testing::StateHome home;
    const testing::TempDir dir;
    const std::string path = dir.write("file.bin", some_bytes());
    if (!c.option) setenv("VORN_STATE", "off", 1);
    const std::vector<std::string> args = c.option ? std::vector<std::string>{"--no-state", path}
                                                   : std::vector<std::string>{path};
    run_headless(args, add_name_and_comment);
    EXPECT_FALSE(fs::exists(home.folder()));
    EXPECT_FALSE(screen_shows(run_headless(args, open_names_menu), "Start"));
  }
}

}  // namespace
}  // namespace vorn
