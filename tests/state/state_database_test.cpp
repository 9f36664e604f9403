/*
 * Tests for StateDatabase, which stores names, views and bookmarks keyed by a FileFingerprint,
 * covering what opening creates, round trips, schema upgrade, and each fault path. Every test gets
 * its own StateHome, whose database path is the one state_database_path() returns. A second raw
 * SQLite connection inspects or damages the file from outside. A fault either leaves the database
 * closed and gives one notice naming the reason and the path, or moves a damaged file aside and
 * starts a new one. Notices are read and cleared by take_notice, so a second call returning ""
 * proves a notice was given only once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <tuple>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "state/sqlite_handles.h"
#include "state/state_database.h"
#include "state_home.h"
#include "temp_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// What the user is told once when the database at `home` fails for `reason`.
std::string fault_notice(const std::string& reason, const testing::StateHome& home) {
  // Tests compare take_notice() to this text in full, so the wording must match exactly, e.g.
  // reason "the disk is full" gives "...not being saved: the disk is full: <path>".
  return "Names, bookmarks and histories are not being saved: " + reason + ": " + home.database();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Same size as file_b but a different digest, so keying only by size would mix the two files; its
// digest also matches the row write_first_schema inserts.
const FileFingerprint file_a{100, {1, 2, 3}};
const FileFingerprint file_b{100, {9, 9, 9}};

KeptName entry(std::uint8_t scope, std::uint8_t kind, std::uint64_t address, std::string text) {
  return KeptName{scope, kind, address, std::move(text)};
}

// Passing a text pointer stores the name; passing nullptr instead, as the first test does, deletes
// that place.
void keep(StateDatabase& database, const FileFingerprint& file, const KeptName& kept) {
  database.keep_place(file, kept, &kept.text);
}

// A second connection of the test's own, to look at or tamper with the file.
SqliteConnection raw(const std::string& path) {
  // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
  // returns a value.
  SqliteConnection connection;
  EXPECT_EQ(connection.open(path), SQLITE_OK);
  return connection;
}

// Reads the first column of the first row, and fails the test if the query yields no row.
std::int64_t single_integer(const SqliteConnection& connection, const char* sql) {
  SqliteStatement statement(connection, sql);
  EXPECT_EQ(statement.step(), SQLITE_ROW) << sql;
  return statement.integer(0);
}

std::string journal_mode(const std::string& path) {
  const SqliteConnection connection = raw(path);
  SqliteStatement statement(connection, "PRAGMA journal_mode");
  EXPECT_EQ(statement.step(), SQLITE_ROW);
  return statement.text(0);
}

TEST(StateDatabase, MadePrivateInWalModeAndKeepsEachChange) {
  const testing::StateHome home;
  const std::string path = state_database_path();
  EXPECT_EQ(path, home.database());
  StateDatabase database;
  ASSERT_TRUE(database.open(path)) << database.take_notice();
  EXPECT_EQ(fs::status(home.folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  // Folder 0700 and file 0600: only the owner can read the kept names.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(journal_mode(path), "wal");

  // An address above 32 bits checks that the full 64-bit value survives SQLite's signed INTEGER.
  const KeptName high = entry(1, 0, 0xFFFF'FFFF'0040'1000, "entry");
  keep(database, file_a, entry(0, 0, 0x10, "start"));
  // Kind 1 at the same address as kind 0 is a separate place, and the tab, newline and Cyrillic
  // text must come back byte for byte.
  keep(database, file_a, entry(0, 1, 0x10, "tab\there, newline\n, кириллица"));
  keep(database, file_a, high);
  keep(database, file_b, entry(0, 0, 0x10, "other file"));
  // Deletes the kind-0 "start", leaving file_a with the kind-1 name and high.
  database.keep_place(file_a, entry(0, 0, 0x10, ""), nullptr);  // deleted again
  database.close();

  StateDatabase reopened;
  ASSERT_TRUE(reopened.open(path));
  std::vector<KeptName> found = reopened.names_of(file_a);
  // Sorting by scope puts the scope-0 name before high, because the test does not rely on the
  // order names_of returns.
  std::sort(found.begin(), found.end(), [](const KeptName& l, const KeptName& r) { return l.scope < r.scope; });
  EXPECT_EQ(found, (std::vector<KeptName>{entry(0, 1, 0x10, "tab\there, newline\n, кириллица"), high}));
  EXPECT_EQ(reopened.take_notice(), "");

  // Replaces all of file_a's scope 1 (high goes) with two names, so file_a holds 1 + 2 = 3.
  reopened.keep_scope(file_a, 1, {entry(1, 0, 0x20, "moved"), entry(1, 1, 0x30, "note")});
  reopened.forget_names(file_b);
  EXPECT_EQ(reopened.names_of(file_a).size(), 3u);
  EXPECT_TRUE(reopened.names_of(file_b).empty());
}

// The tables as the first schema made them, with one name in them.
void write_first_schema(const std::string& path) {
  // SQLite does not make missing folders, so the folder must exist before the raw connection opens
  // the file.
  fs::create_directories(fs::path(path).parent_path());
  SqliteConnection connection = raw(path);
  // Version 1 has no changed column, no views table and no names_by_text index; the upgrade test
  // expects all three to be added.
  ASSERT_EQ(connection.run("CREATE TABLE files(id INTEGER PRIMARY KEY, size INTEGER NOT NULL, digest BLOB NOT NULL,"
                           " UNIQUE(size, digest));"
                           "CREATE TABLE names(file INTEGER NOT NULL REFERENCES files(id), scope INTEGER NOT NULL,"
                           " kind INTEGER NOT NULL, address INTEGER NOT NULL, text TEXT NOT NULL,"
                           " PRIMARY KEY(file, scope, kind, address)) WITHOUT ROWID;"
                           "INSERT INTO files VALUES(1, 100, x'0102030000000000000000000000000000000000000000000000000000000000');"
                           "INSERT INTO names VALUES(1, 0, 0, 64, 'old');"
                           "PRAGMA user_version=1;"),
            SQLITE_OK);
}

TEST(StateDatabase, UpgradesAnOlderSchemaKeepingItsNames) {
  const testing::StateHome home;
  const FileFingerprint& old_file = file_a;
  write_first_schema(home.database());

  StateDatabase database;
  ASSERT_TRUE(database.open(home.database()));
  // The old row is found under file_a because the stored size 100 and digest match it.
  EXPECT_EQ(database.names_of(old_file), (std::vector<KeptName>{entry(0, 0, 64, "old")}));
  keep(database, old_file, entry(0, 0, 65, "new"));
  EXPECT_EQ(database.take_notice(), "");
  const SqliteConnection check = raw(home.database());
  EXPECT_EQ(single_integer(check, "PRAGMA user_version"), state_schema_version);
  // The keep above must set the changed column that the upgrade adds.
  EXPECT_GT(single_integer(check, "SELECT changed FROM files"), 0);
  EXPECT_EQ(single_integer(check, "SELECT count(*) FROM views"), 0) << "the view table made by the upgrade";
  EXPECT_EQ(single_integer(check, "SELECT count(*) FROM sqlite_schema WHERE name = 'names_by_text'"), 1);
}

// Every field of the view and of the bookmarks comes back as it was written, full 64-bit
// values included; another file's are apart, and a file without any leaves the state alone.
TEST(StateDatabase, KeepsTheViewAndBookmarksOfAFile) {
  const testing::StateHome home;
  StateDatabase database;
  ASSERT_TRUE(database.open(home.database()));
  FileState left;
  left.mode = 3;
  left.top_offset = 0xFFFF'FFFF'FFFF'FF00;
  left.cursor_offset = 0xFFFF'FFFF'FFFF'FF10;
  left.text_line_state = 5;
  // Negative offsets and INT64_MIN check that signed 64-bit values round trip.
  left.offset_base = OffsetBase{{-0x200, 7, 0, 0, 0, 0, 0, INT64_MIN}, -0x200, 2};
  left.code_page = CodePageRecord{3, 1, 2, 1};
  left.decode_bits = 32;
  left.decode_automatic = 1;
  left.bookmarks[2].slots[3] = ViewPosition{0x10, 0x20, 0x30, 4, 2, 5, 64};
  left.bookmarks[2].current = 3;
  left.bookmarks[0].slots[7] = ViewPosition{0xFFFF'FFFF'0000'0000, 1, ~std::uint64_t{0}, 0, 0, 0, 16};
  // The view and the bookmarks are stored by separate calls and read back by separate calls.
  database.keep_view(file_a, left);
  database.keep_bookmarks(file_a, left.bookmarks);
  database.close();

  StateDatabase reopened;
  ASSERT_TRUE(reopened.open(home.database()));
  FileState found;
  ASSERT_TRUE(reopened.view_of(file_a, found));
  ASSERT_TRUE(reopened.bookmarks_of(file_a, found.bookmarks));
  EXPECT_EQ(found.mode, left.mode);
  EXPECT_EQ(found.top_offset, left.top_offset);
  EXPECT_EQ(found.cursor_offset, left.cursor_offset);
  EXPECT_EQ(found.text_line_state, left.text_line_state);
  EXPECT_EQ(found.offset_base.slots, left.offset_base.slots);
  EXPECT_EQ(found.offset_base.active, left.offset_base.active);
  EXPECT_EQ(found.offset_base.next_slot, left.offset_base.next_slot);
  EXPECT_EQ(found.code_page.table_index, 3);
  EXPECT_EQ(found.code_page.code_page, 2);
  EXPECT_EQ(found.code_page.parity, 1);
  EXPECT_EQ(found.decode_bits, 32);
  EXPECT_EQ(found.decode_automatic, 1);
  // All three modes and all eight slots are compared, so slots left at their default must also
  // come back unchanged.
  for (std::size_t mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(found.bookmarks[mode].current, left.bookmarks[mode].current);
    for (std::size_t slot = 0; slot < 8; ++slot) {
      const ViewPosition& want = left.bookmarks[mode].slots[slot];
      const ViewPosition& got = found.bookmarks[mode].slots[slot];
      EXPECT_EQ(std::tie(got.top_offset, got.cursor_offset, got.match_offset, got.text_line_state, got.mode_index,
                         got.match_length, got.decode_bits),
                std::tie(want.top_offset, want.cursor_offset, want.match_offset, want.text_line_state, want.mode_index,
                         want.match_length, want.decode_bits))
          << mode << " " << slot;
    }
  }

  // A miss must not write to the state: mode 2 has to survive both failed lookups.
  FileState untouched;
  untouched.mode = 2;
  EXPECT_FALSE(reopened.view_of(file_b, untouched));
  EXPECT_FALSE(reopened.bookmarks_of(file_b, untouched.bookmarks));
  EXPECT_EQ(untouched.mode, 2u);
  EXPECT_EQ(reopened.take_notice(), "");
}

// Each fault leaves the database closed, every later call a harmless no-op, and one notice
// naming the file and the reason.
TEST(StateDatabase, FaultsAtOpenAreToldOnceAndNothingIsWritten) {
  struct Case {
    const char* what;
    // A captureless lambda converts to this plain function pointer.
    void (*make)(const std::string& path);
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"newer schema",
       [](const std::string& path) {
         fs::create_directories(fs::path(path).parent_path());
         // A user_version above the program's schema must be refused, not upgraded.
         ASSERT_EQ(raw(path).run("PRAGMA user_version=99"), SQLITE_OK);
       },
       "made by a newer version of the program (schema 99)"},
      {"a file where the folder should be",
       [](const std::string& path) {
         // Makes the parent of the folder, then puts a regular file where the folder goes, so
         // making the folder fails with the system's "Not a directory" text.
         fs::create_directories(fs::path(path).parent_path().parent_path());
         write_file(fs::path(path).parent_path().string(), "not a folder");
       },
       "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::StateHome home;
    c.make(home.database());
    StateDatabase database;
    EXPECT_FALSE(database.open(home.database()));
    EXPECT_FALSE(database.is_open());
    EXPECT_EQ(database.take_notice(), fault_notice(c.reason, home));
    // The second take returns "", showing the notice is kept only until first read.
    EXPECT_EQ(database.take_notice(), "");
    // Calls after a failed open neither write, nor return data, nor add a notice.
    keep(database, file_a, entry(0, 0, 1, "lost"));
    EXPECT_TRUE(database.names_of(file_a).empty());
    EXPECT_EQ(database.take_notice(), "");
  }
}

TEST(StateDatabase, ADamagedFileIsSetAsideAndANewOneMade) {
  const testing::StateHome home;
  fs::create_directories(home.folder());
  // 8192 bytes of 'G' carry no SQLite header, so open sees the file as damaged.
  const std::string garbage(8192, 'G');
  write_file(home.database(), garbage);
  StateDatabase database;
  ASSERT_TRUE(database.open(home.database()));
  std::vector<fs::path> aside;
  for (const auto& item : fs::directory_iterator(home.folder())) {
    if (item.path().filename().string().starts_with("vorn.sqlite3.damaged-2")) aside.push_back(item.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  // The set-aside file holds exactly the old bytes.
  EXPECT_EQ(testing::read_whole_file(aside.front().string()), garbage);
  EXPECT_EQ(database.take_notice(),
            "The damaged " + home.database() + " was kept as " + aside.front().string() + "; a new one is made");
  // The new database made in its place accepts and returns names.
  keep(database, file_a, entry(0, 0, 1, "kept"));
  EXPECT_EQ(database.names_of(file_a).size(), 1u);
}

// Finds files in the folder whose names start with "vorn.sqlite3.damaged-2"; the tests expect
// exactly one after damage is found.
std::vector<fs::path> files_set_aside(const testing::StateHome& home) {
  std::vector<fs::path> aside;
  for (const auto& item : fs::directory_iterator(home.folder())) {
    if (item.path().filename().string().starts_with("vorn.sqlite3.damaged-2")) aside.push_back(item.path());
  }
  return aside;
}

// A database whose names table has a page of garbage: a database still, whose damage only the
// check of the whole file finds.
void damage_the_names(const std::string& path) {
  {
    StateDatabase database;
    ASSERT_TRUE(database.open(path));
    std::vector<KeptName> many;
    // 3000 names padded with 40 dots make the names table span many pages, so garbage on its root
    // page leaves the file opening but its tree broken.
    for (int i = 0; i < 3000; ++i) many.push_back(entry(0, 0, static_cast<std::uint64_t>(i), "name " + std::to_string(i) + std::string(40, '.')));
    // The test expects add_names to return an empty result when all names are stored.
    ASSERT_TRUE(database.add_names(file_a, many).empty());
  }
  std::int64_t root = 0;
  std::int64_t page_size = 0;
  {
    const SqliteConnection connection = raw(path);
    // SQLite numbers pages from 1, so page r starts at byte (r - 1) * page_size, e.g. root 3 with
    // 4096-byte pages starts at 8192.
    root = single_integer(connection, "SELECT rootpage FROM sqlite_schema WHERE name = 'names'");
    page_size = single_integer(connection, "PRAGMA page_size");
  }
  // The raw connection above is closed by the end of its scope before the bytes are overwritten.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp((root - 1) * page_size);
  const std::string garbage(static_cast<std::size_t>(page_size), 'G');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  ASSERT_TRUE(file.good());
}

// The whole file is checked once after the opening, when asked or by the first change,
// whichever comes first; a read that meets the damage before finds it too. The damaged file is
// set aside, and the change goes to a new one.
TEST(StateDatabase, DamageInsideIsFoundByTheCheckAChangeOrARead) {
  const struct {
    const char* what;
    // std::function holds each lambda that meets the damage in a different way.
    std::function<void(StateDatabase&)> meet;
  } cases[] = {
      {"the check", [](StateDatabase& database) { database.check_once(); }},
      {"a change", [](StateDatabase& database) { keep(database, file_b, entry(0, 0, 1, "kept")); }},
      {"a read", [](StateDatabase& database) {
         std::string text;
         // A read that walks the broken tree answers failed, not none.
         EXPECT_EQ(database.text_at(file_a, entry(0, 0, 5, ""), text), StateDatabase::PlaceLookup::failed);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testing::StateHome home;
    damage_the_names(home.database());
    StateDatabase database;
    ASSERT_TRUE(database.open(home.database()));
    // Opening alone does not run the full check, so no notice is given yet.
    EXPECT_EQ(database.take_notice(), "") << "not yet found";
    c.meet(database);
    const std::vector<fs::path> aside = files_set_aside(home);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(database.take_notice(),
              "The damaged " + home.database() + " was kept as " + aside.front().string() + "; a new one is made");
    database.check_once();
    // check_once returns false when called again after damage was handled, so the same damage is
    // never told twice.
    EXPECT_FALSE(database.check_once()) << "told once";
    // After the damage is set aside, writes go to the new file and read back.
    keep(database, file_b, entry(0, 0, 1, "kept"));
    EXPECT_EQ(database.names_of(file_b), std::vector<KeptName>{entry(0, 0, 1, "kept")});
    EXPECT_EQ(database.take_notice(), "");
  }
  // A sound database: the first change runs the check, which finds nothing, gives no notice and
  // moves no file.
  const testing::StateHome home;
  StateDatabase database;
  ASSERT_TRUE(database.open(home.database()));
  keep(database, file_a, entry(0, 0, 1, "sound"));
  EXPECT_FALSE(database.check_once());
  EXPECT_EQ(database.take_notice(), "");
  EXPECT_TRUE(files_set_aside(home).empty());
}

// A look at one place gives what reading all the file's names in order gives there: the text,
// but not for a name whose text an earlier place holds (by scope, then address, ASCII letters
// folded, the all-ones address aside), as the store leaves such a name out.
TEST(StateDatabase, ALookAtOnePlaceAnswersAsReadingThemAllWould) {
  const testing::StateHome home;
  StateDatabase database;
  ASSERT_TRUE(database.open(home.database()));
  const std::uint64_t all_ones = ~std::uint64_t{0};
  // "START" at 0x20 repeats "start" at 0x10 once ASCII letters are folded, so it is left out.
  // Scope 1 at 0x5 comes after scope 0, so "Start" is left out too. Kind 1 is not hidden by kind
  // 0's "start". The all-ones "dup" does not hide "DUP". Cyrillic is not folded, so both Cyrillic
  // names are kept.
  ASSERT_TRUE(database
                  .add_names(file_a, {entry(0, 0, 0x10, "start"), entry(0, 0, 0x20, "START"), entry(1, 0, 0x5, "Start"),
                                      entry(0, 1, 0x30, "start"), entry(0, 0, all_ones, "dup"), entry(0, 0, 0x40, "DUP"),
                                      entry(0, 0, 0x50, "кириллица"), entry(1, 0, 0x60, "КИРИЛЛИЦА"),
                                      entry(0, 0, 0x70, "start_")})
                  .empty());
  // file_b's "start" is compared only with file_b's own names, so file_a's "start" does not hide
  // it.
  keep(database, file_b, entry(0, 0, 0x8, "start"));
  const struct {
    KeptName place;
    StateDatabase::PlaceLookup answer;
    const char* text;
  } cases[] = {
      {entry(0, 0, 0x10, ""), StateDatabase::PlaceLookup::found, "start"},
      {entry(0, 0, 0x20, ""), StateDatabase::PlaceLookup::none, ""},
      {entry(1, 0, 0x5, ""), StateDatabase::PlaceLookup::none, ""},
      {entry(0, 1, 0x30, ""), StateDatabase::PlaceLookup::found, "start"},
      {entry(0, 0, 0x40, ""), StateDatabase::PlaceLookup::found, "DUP"},
      {entry(0, 0, 0x50, ""), StateDatabase::PlaceLookup::found, "кириллица"},
      {entry(1, 0, 0x60, ""), StateDatabase::PlaceLookup::found, "КИРИЛЛИЦА"},
      {entry(0, 0, 0x70, ""), StateDatabase::PlaceLookup::found, "start_"},
      {entry(0, 0, 0x11, ""), StateDatabase::PlaceLookup::none, ""},
      {entry(0, 1, 0x10, ""), StateDatabase::PlaceLookup::none, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place.address);
    std::string text;
    EXPECT_EQ(database.text_at(file_a, c.place, text), c.answer);
    if (c.answer == StateDatabase::PlaceLookup::found) {
      EXPECT_EQ(text, c.text);
    }
  }
  std::string text;
  EXPECT_EQ(database.text_at(file_b, entry(0, 0, 0x8, ""), text), StateDatabase::PlaceLookup::found);
  // An unknown file answers none, not failed.
  EXPECT_EQ(database.text_at(FileFingerprint{7, {}}, entry(0, 0, 0x10, ""), text), StateDatabase::PlaceLookup::none);
  database.close();
  // A closed database answers failed, which callers can tell apart from a place that simply has no
  // name.
  EXPECT_EQ(database.text_at(file_a, entry(0, 0, 0x10, ""), text), StateDatabase::PlaceLookup::failed);
}

// Another program holds the write lock past the busy timeout: the change fails, is told, and
// the database is not used again in this run.
TEST(StateDatabase, ALockHeldPastTheTimeoutStopsTheWrites) {
  const testing::StateHome home;
  StateDatabase database;
  // A busy timeout of 50 makes the wait for the held lock end quickly.
  ASSERT_TRUE(database.open(home.database(), 50));
  SqliteConnection other = raw(home.database());
  // BEGIN IMMEDIATE takes the write lock and holds it until the ROLLBACK below.
  ASSERT_EQ(other.run("BEGIN IMMEDIATE"), SQLITE_OK);
  keep(database, file_a, entry(0, 0, 1, "waits"));
  EXPECT_EQ(database.take_notice(), fault_notice("locked by another program", home));
  EXPECT_FALSE(database.is_open());
  other.run("ROLLBACK");
}

// As root every file is writable, so the read-only case runs as an unprivileged user in a child.
TEST(StateDatabase, AReadOnlyFileIsAFault) {
  const testing::StateHome home;
  {
    StateDatabase made;
    ASSERT_TRUE(made.open(home.database()));
  }
  ::chmod(home.database().c_str(), 0400);
  const bool root = ::geteuid() == 0;
  if (root) {
    // The test dir, folder and file are handed to the unprivileged id 65534 so the child, after
    // setuid, owns them and can still read them.
    for (const std::string& path : {home.dir().path().string(), home.folder(), home.database()}) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // Exit code 3 tells a failed setuid apart from a wrong result, which gives 1.
    if (root && ::setuid(65534) != 0) _exit(3);
    StateDatabase database;
    const bool opened = database.open(home.database());
    const bool told = database.take_notice() == fault_notice("read-only", home);
    // _exit skips the test framework's teardown in the child; the result reaches the parent only
    // through the exit status.
    _exit(!opened && told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Two processes writing names of one file at once, at a pace far quicker than typing: every name
// of both is kept. (Without a pause a writer that never lets go can starve the other past the
// busy timeout, as SQLite's lock is not a queue.)
TEST(StateDatabase, TwoWritersAtOnceLoseNothing) {
  const testing::StateHome home;
  {
    StateDatabase made;
    ASSERT_TRUE(made.open(home.database()));
  }
  constexpr int each = 200;
  std::vector<pid_t> children;
  // Each writer uses its own scope, so the 2 × 200 places never collide and all 400 must remain.
  for (std::uint8_t writer = 0; writer < 2; ++writer) {
    const pid_t child = ::fork();
    if (child == 0) {
      StateDatabase database;
      if (!database.open(home.database())) _exit(1);
      for (int index = 0; index < each; ++index) {
        keep(database, file_a, entry(writer, 0, static_cast<std::uint64_t>(index), "n" + std::to_string(index)));
        ::usleep(2000);
      }
      // Exit code 2 means some write gave a notice, e.g. a lock timeout.
      _exit(database.take_notice().empty() ? 0 : 2);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  StateDatabase database;
  ASSERT_TRUE(database.open(home.database()));
  EXPECT_EQ(database.names_of(file_a).size(), 2u * each);
}

TEST(StateDatabase, TheSwitchAndThePathFromTheEnvironment) {
  const testing::StateHome home;
  EXPECT_TRUE(state_wanted());
  // VORN_STATE=off turns state off, and user_state() then gives no database.
  setenv("VORN_STATE", "off", 1);
  EXPECT_FALSE(state_wanted());
  EXPECT_EQ(user_state(), nullptr);
  unsetenv("VORN_STATE");
  turn_state_off();
  EXPECT_FALSE(state_wanted());
  // After reset, state is wanted again, yet nothing so far has made the folder.
  reset_user_state();
  EXPECT_TRUE(state_wanted());
  EXPECT_FALSE(fs::exists(home.folder()));

  const char* data_home = std::getenv("XDG_DATA_HOME");
  // Saves XDG_DATA_HOME so it can be restored after the fallback path is checked.
  const std::string kept_home = data_home;
  unsetenv("XDG_DATA_HOME");
  const char* user_home = std::getenv("HOME");
  if (user_home != nullptr) {
    // With XDG_DATA_HOME unset, the path falls back to HOME/.local/share.
    EXPECT_EQ(state_database_path(), std::string(user_home) + "/.local/share/vorn/vorn.sqlite3");
  }
  setenv("XDG_DATA_HOME", kept_home.c_str(), 1);
}


// SQLite's own cap on the size of the file, at the size it has when opened, stands for a full
// disk: set on every connection the process opens while the test runs.
int cap_at_current_size(sqlite3* connection, char**, const sqlite3_api_routines*) {
  // max_page_count cannot go below the file's current page count, so asking for 1 caps the file at
  // its size when opened.
  sqlite3_exec(connection, "PRAGMA max_page_count=1", nullptr, nullptr, nullptr);
  return SQLITE_OK;
}

TEST(StateDatabase, AFullDiskIsToldOnceAndTheWritesStop) {
  const testing::StateHome home;
  {
    StateDatabase made;
    ASSERT_TRUE(made.open(home.database()));
  }
  // Registered after the database is made, so only the connections opened from here on are capped.
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(cap_at_current_size));
  StateDatabase database;
  const bool opened = database.open(home.database());
  const std::string long_text(250, 'n');
  std::uint64_t address = 0;
  // The loop stops after the first failing keep closes the database, so address is one past it: if
  // the write at 5 fails, address ends at 6 and the five names 0..4 are kept.
  for (; address < 100 && database.is_open(); ++address) keep(database, file_a, entry(0, 0, address, long_text));
  // Removed before any ASSERT can end the test, so the cap cannot leak into later tests.
  sqlite3_reset_auto_extension();
  ASSERT_TRUE(opened);
  EXPECT_GT(address, 1u) << "the first names still fitted";
  EXPECT_FALSE(database.is_open());
  EXPECT_EQ(database.take_notice(), fault_notice("the disk is full", home));
  EXPECT_EQ(database.take_notice(), "") << "told once";

  StateDatabase later;
  ASSERT_TRUE(later.open(home.database()));
  EXPECT_EQ(later.names_of(file_a).size(), address - 1) << "every name before the full disk is kept whole";
}

}  // namespace
}  // namespace vorn
