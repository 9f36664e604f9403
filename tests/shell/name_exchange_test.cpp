/*
 * Tests the export and import of kept names and comments, both through export_names and
 * import_names directly and through run_name_exchange with command-line words. Each exported line
 * has four tab-separated columns: the kind, global or local, the offset in upper-case hex, and the
 * text with its control characters and backslashes escaped, and its CP866 bytes written as UTF-8.
 * Entries go with a file's content: a copy with the same bytes sees them. An import with a bad or
 * clashing line adds none of its lines. Every exchange calls reset_user_state first so that it
 * reopens the database as a new run would.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/name_exchange.h"
#include "state/file_fingerprint.h"
#include "state/state_database.h"
#include "state_home.h"
#include "temp_files.h"

namespace vorn {
namespace {

// CP866 bytes, as the name store holds what is typed: "Привет" and "мир".
const std::string privet = "\x8F\xE0\xA8\xA2\xA5\xE2";
// Both strings are CP866 bytes and are joined by a tab in one entry, so the export has to convert
// the text and escape the tab.
const std::string mir = "\xAC\xA8\xE0";

// Holds the returned status and the text written to the output and error streams; an import leaves
// out empty.
struct Exchange {
  int status = 0;
  std::string out;
  std::string errors;
};

// Each exchange opens the database of the current data folder, as a new run does.
Exchange exported(const std::string& file) {
  reset_user_state();
  std::ostringstream out;
  std::ostringstream errors;
  const int status = export_names(file, out, errors);
  return {status, out.str(), errors.str()};
}

Exchange imported(const std::string& file, const std::string& text) {
  reset_user_state();
  std::istringstream in(text);
  std::ostringstream errors;
  const int status = import_names(file, in, errors);
  return {status, {}, errors.str()};
}

// Entries with tabs, line feeds, backslashes and Cyrillic go out as one line each and come
// back the same for a copy of the file.
TEST(NameExchange, RoundTripKeepsEveryText) {
  // The entries are written straight into the database at home.database(), keyed by the original
  // file's fingerprint, before any exchange runs.
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string original = dir.write("original.bin", std::string(5000, 'o'));
  const std::string copy_of_content = dir.write("elsewhere.bin", std::string(5000, 'o'));
  const std::string other = dir.write("other.bin", std::string(5000, 'x'));
  // The first field picks the column global (0) or local (1) and the second picks name (0) or
  // comment (1), as the expected export shows.
  const std::vector<KeptName> entries = {
      {0, 0, 0x10, "tab\there"},
      {0, 1, 0x10, "line one\nline two\r\\ end \\t"},
      {1, 0, 0xFFFF'FFFF'0040'1000, privet + "\t" + mir},
  };
  {
    StateDatabase database;
    ASSERT_TRUE(database.open(home.database()));
    std::string problem;
    const std::optional<FileFingerprint> key = fingerprint_of_file(original, problem);
    ASSERT_TRUE(key) << problem;
    for (const KeptName& entry : entries) database.keep_place(*key, entry, &entry.text);
  }
  const Exchange out = exported(original);
  ASSERT_EQ(out.status, 0) << out.errors;
  // Offsets take at least 8 digits: 0x10 prints as 00000010, and 0xFFFFFFFF00401000 takes all 16.
  // The text "\t" typed as a backslash and a t is written as \\t, so it comes back as two
  // characters and not as a tab.
  EXPECT_EQ(out.out,
            "name\tglobal\t00000010\ttab\\there\n"
            "comment\tglobal\t00000010\tline one\\nline two\\r\\\\ end \\\\t\n"
            "name\tlocal\tFFFFFFFF00401000\t\u041F\u0440\u0438\u0432\u0435\u0442\\t\u043C\u0438\u0440\n");

  // other.bin holds different bytes, so it starts with no entries; after the import, its export
  // must equal the original's.
  const Exchange in = imported(other, out.out);
  EXPECT_EQ(in.status, 0) << in.errors;
  EXPECT_EQ(exported(other).out, out.out);
  // The copy has the original's bytes and so already shows these entries; importing the same text
  // at the same place again is accepted.
  EXPECT_EQ(imported(copy_of_content, out.out).status, 0) << "the same texts again are no clash";
  EXPECT_EQ(exported(copy_of_content).out, out.out);
}

// A line that cannot be read or that clashes is told by its number, and nothing of the text is
// added.
TEST(NameExchange, NothingIsHalfImported) {
  // One entry at global 0x20 is kept first; every failing case below must leave the export at just
  // that line.
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string file = dir.write("file.bin", std::string(5000, 'f'));
  ASSERT_EQ(imported(file, "name\tglobal\t20\tkept\n").status, 0);
  struct Case {
    const char* what;
    std::string text;
    std::string told;
  };
  // Offsets are read as hex without leading zeros, so "20" and "30" are 0x20 and 0x30. A clash may
  // be with what is kept or with an earlier line of the same text, and the error names the first
  // line that fails, even when a later line is fine.
  const std::vector<Case> cases = {
      {"a clash", "name\tglobal\t30\tnew\nname\tglobal\t20\tother\n",
       "vorn: line 2: another text is kept at global 00000020\n"},
      {"a clash inside the text", "name\tlocal\t30\tone\nname\tlocal\t30\ttwo\n",
       "vorn: line 2: another text is kept at local 00000030\n"},
      {"three columns", "name\tglobal\t30\nname\tglobal\t40\tfine\n", "vorn: line 1: not 4 columns separated by tabs\n"},
      {"a bad kind", "label\tglobal\t30\tx\n", "vorn: line 1: the kind is not \"name\" or \"comment\"\n"},
      {"a bad offset", "name\tglobal\t3g\tx\n", "vorn: line 1: the offset is not a hexadecimal number\n"},
      {"a bad escape", "name\tglobal\t30\ta\\qb\n", "vorn: line 1: an unknown escape after a backslash\n"},
      {"no CP866 character", "name\tglobal\t30\t\u4E2D\n",
       "vorn: line 1: a character the viewer cannot show (not UTF-8, or not in CP866)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Exchange in = imported(file, c.text);
    // A failing import returns 1, and its errors end with "nothing was imported".
    EXPECT_EQ(in.status, 1);
    EXPECT_EQ(in.errors, c.told + "vorn: nothing was imported\n");
    EXPECT_EQ(exported(file).out, "name\tglobal\t00000020\tkept\n");
  }
}

TEST(NameExchange, FaultsAreToldWithAFailingStatus) {
  const testing::TempDir dir;
  {
    const testing::StateHome home;
    const Exchange missing = exported((dir.path() / "missing").string());
    EXPECT_EQ(missing.status, 1);
    // Exporting a file that is missing fails with status 1 and the system's message after the file
    // name.
    EXPECT_NE(missing.errors.find("missing: No such file or directory"), std::string::npos) << missing.errors;
  }
  const testing::StateHome home;
  // With VORN_STATE set to off the import is refused and no data folder is created.
  setenv("VORN_STATE", "off", 1);
  const std::string file = dir.write("file.bin", "x");
  const Exchange off = imported(file, "name\tglobal\t0\tx\n");
  EXPECT_EQ(off.status, 1);
  EXPECT_NE(off.errors.find("no names are kept"), std::string::npos) << off.errors;
  EXPECT_FALSE(std::filesystem::exists(home.folder()));
}

// --no-state with an exchange, before or after it, turns the database off for it: the export
// is told there is nothing kept, and no folder is made. Any other word is refused.
TEST(NameExchange, NoStateGoesWithAnExchangeInAnyOrder) {
  const testing::TempDir dir;
  const testing::StateHome home;
  const std::string file = dir.write("file.bin", "x");
  // --no-state has the same effect before or after the exchange words.
  const std::vector<std::vector<std::string>> orders = {
      {"--no-state", "--export-names", file}, {"--export-names", file, "--no-state"}};
  for (const std::vector<std::string>& arguments : orders) {
    reset_user_state();
    ::testing::internal::CaptureStderr();
    const std::optional<int> status = run_name_exchange(arguments);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(status.has_value()) << arguments[0];
    EXPECT_EQ(*status, 1) << arguments[0];
    EXPECT_NE(errors.find("no names are kept"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(home.folder()));
  }
  ::testing::internal::CaptureStderr();
  // An extra word, or --export-names with no file, gives status 2 and the usage line; stderr is
  // captured across both calls.
  EXPECT_EQ(run_name_exchange({"--export-names", file, "other"}), 2);
  EXPECT_EQ(run_name_exchange({"--no-state", "--export-names"}), 2);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Usage: vorn [--no-state] --export-names FILE"), std::string::npos);
  // Words holding no exchange give nullopt, so the caller goes on to run the viewer.
  EXPECT_EQ(run_name_exchange({"--no-state", file}), std::nullopt);
  reset_user_state();
}

}  // namespace
}  // namespace vorn
