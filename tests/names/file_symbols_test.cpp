// The symbols of an ELF program built here shown as names: labels and call targets in the
// Decode view, rows of the names menu marked as the file's, demangled or raw, hidden by their
// switch, beside the user's names (which win and are the only ones kept across runs).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>

#include "built_programs.h"
#include "exe/executable_state.h"
#include "headless_run.h"
#include "records/file_ring.h"
#include "state_home.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::screen_shows;

constexpr std::string_view program_source =
    "#include <cstdio>\n"
    "namespace ns {\n"
    "__attribute__((noinline)) int twice(int x) { return x * 2; }\n"
    "}\n"
    "int main(int argc, char** argv) { std::puts(argv[0]); return ns::twice(argc); }\n";

constexpr ConsoleSize screen = {120, 40};

class FileSymbolsTest : public ::testing::Test {
 protected:
  // The image address of a symbol as nm gives it.
  std::uint64_t address_of(const std::string& name) {
    std::istringstream lines(testing::command_output("nm " + path));
    std::string line;
    while (std::getline(lines, line)) {
      if (line.ends_with(" " + name)) return std::stoull(line.substr(0, line.find(' ')), nullptr, 16);
    }
    ADD_FAILURE() << name << " not in nm's list";
    return 0;
  }
  // Keys that go to a symbol's address.
  std::string go_to(const std::string& name) {
    std::array<char, 32> typed{};
    std::snprintf(typed.data(), typed.size(), ".%llx", static_cast<unsigned long long>(address_of(name)));
    return "F5 \"" + std::string(typed.data()) + "\" Enter ";
  }
  // Keys that open the Decode view at a symbol's address.
  std::string at_symbol(const std::string& name) { return "Enter Enter " + go_to(name); }
  HeadlessRun run(const std::string& keys) { return testing::run_headless({path}, keys, screen); }

  testing::TempDir dir;
  std::string path = testing::build_program(dir, "program", "program.cpp", program_source, "g++", "-fPIE -pie");
};

TEST_F(FileSymbolsTest, TheDecodeViewShowsLabelsAndNamedTargets) {
  const HeadlessRun shown = run(at_symbol("main"));
  EXPECT_NE(shown.rows[0].find("a64"), std::string::npos) << shown.rows[0];
  EXPECT_TRUE(screen_shows(shown, "main:")) << "the label of main's first line";
  EXPECT_TRUE(screen_shows(shown, "puts@plt")) << "the call through the PLT reads by name";
  EXPECT_TRUE(screen_shows(shown, "ns::twice(int)")) << "a C++ name demangled";
  EXPECT_FALSE(screen_shows(shown, "_ZN2ns5twiceEi"));
}

TEST_F(FileSymbolsTest, TheNamesMenuListsThemMarkedAsTheFiles) {
  const std::uint64_t main_address = address_of("main");
  std::array<char, 40> row{};
  std::snprintf(row.data(), row.size(), ".%08llX *main", static_cast<unsigned long long>(main_address));
  struct Case {
    const char* keys;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"F12", {row.data(), "*ns::twice(int)", "*puts@plt"}, {"_ZN2ns5twiceEi"}},
      {"F12 F10", {"*_ZN2ns5twiceEi"}, {"ns::twice(int)"}},
      {"F12 F10 F10", {"*ns::twice(int)"}, {}},
      {"F12 F3", {row.data()}, {}},
      {"F12 F7", {}, {"*main", "twice"}},
      {"F12 F7 Esc", {}, {"main:"}},  // hidden in the Decode view too
      {"F12 F7 F7 Esc", {"main:"}, {}},
      {"F12 F2 F2", {}, {"*main"}},  // comments only
      {"F12 F9 \"*twice*\" Enter", {"*ns::twice(int)"}, {"*main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun shown = run(at_symbol("main") + c.keys);
    for (const std::string& text : c.shown) EXPECT_TRUE(screen_shows(shown, text)) << text;
    for (const std::string& text : c.absent) EXPECT_FALSE(screen_shows(shown, text)) << text;
  }
  run(at_symbol("main") + "F12 Home Enter");
  EXPECT_EQ(current_file().cursor_offset, address_of("__abi_tag")) << "Enter goes to the first row's symbol";
  const HeadlessRun shift = run(at_symbol("main") + "F12 F6");
  EXPECT_EQ(shift.beeps, 1) << "the file's symbols are not shifted";
}

// The symbols are read from the file when first used (the Decode view, the names menu), never
// for the Text and Hex views, whose first frame a large library would otherwise hold up.
TEST_F(FileSymbolsTest, OnlyTheirFirstUseReadsThem) {
  std::vector<std::string> rows;
  // Whether they had been read when the keys ran out, before the viewer closed the file.
  const auto symbols_read_after = [&](const std::string& keys) {
    bool read = false;
    testing::ActsWhenKeysRunOut backend(screen, [&read] { read = executable.image.symbols_read(); });
    testing::queue_keys(backend, keys);
    testing::run_viewer({path}, backend);
    rows = backend.text_rows();
    return read;
  };
  EXPECT_FALSE(symbols_read_after("Enter " + go_to("main"))) << "read for the Text or Hex view";
  EXPECT_EQ(current_file().cursor_offset, address_of("main"));
  EXPECT_FALSE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) { return row.find("main") != std::string::npos; }))
      << "the Hex view shows the user's names only";
  EXPECT_TRUE(symbols_read_after("Enter F12")) << "the names menu lists them";
  EXPECT_TRUE(symbols_read_after(at_symbol("main"))) << "the Decode view labels its lines";
}

// Sorted by name (F5), demangled C++ names take their places among the other names by the
// text shown, not under "_Z".
TEST_F(FileSymbolsTest, SortedByTheirShownTexts) {
  const auto row_of = [](const HeadlessRun& shown, std::string_view text) {
    const auto found = std::find_if(shown.rows.begin(), shown.rows.end(),
                                    [text](const std::string& row) { return row.find(text) != std::string::npos; });
    return found - shown.rows.begin();
  };
  const HeadlessRun demangled = run(at_symbol("main") + "F12 F5");
  EXPECT_LT(row_of(demangled, "*main"), row_of(demangled, "*ns::twice(int)"));
  EXPECT_LT(row_of(demangled, "*ns::twice(int)"), row_of(demangled, "*puts@plt"));
}

// The user's name of an address wins over the file's; deleting it shows the file's again, and
// the user can name any symbol's address.
TEST_F(FileSymbolsTest, TheUsersNamesWin) {
  const HeadlessRun named = run(at_symbol("main") + "Shift-F12 \"entry_here\" Enter");
  EXPECT_TRUE(screen_shows(named, "entry_her")) << "the label, cut to the offset column";
  EXPECT_FALSE(screen_shows(named, "main:"));
  const HeadlessRun menu = run(at_symbol("main") + "Shift-F12 \"entry_here\" Enter F12");
  std::array<char, 40> local_row{};
  std::snprintf(local_row.data(), local_row.size(), ".%08llX  entry_here", static_cast<unsigned long long>(address_of("main")));
  EXPECT_TRUE(screen_shows(menu, local_row.data())) << "a local name of the user's, at the image address";
  EXPECT_TRUE(screen_shows(menu, "*main")) << "the file's symbol stays in the list";
  const HeadlessRun deleted = run(at_symbol("main") + "Shift-F12 \"entry_here\" Enter Shift-F12 PgUp Enter");
  EXPECT_TRUE(screen_shows(deleted, "main:"));
}

// A local name shifted to a target address moves from main to twice.
TEST_F(FileSymbolsTest, ALocalNameShiftedToATarget) {
  std::array<char, 32> target{};
  std::snprintf(target.data(), target.size(), "=%llx", static_cast<unsigned long long>(address_of("_ZN2ns5twiceEi")));
  const HeadlessRun shifted = run(at_symbol("main") + "Shift-F12 \"moved\" Enter F12 F9 \"moved\" Enter F6 \"" +
                                  target.data() + "\" Enter Esc Esc");
  EXPECT_TRUE(screen_shows(shifted, "moved:"));
  EXPECT_TRUE(screen_shows(shifted, "main:"));
  EXPECT_FALSE(screen_shows(shifted, "ns::twice→"));
}

// Only the user's names reach the database: a second run with the file's symbols hidden lists
// the user's name and nothing of the file's, even after a shift rewrote the kept locals.
TEST_F(FileSymbolsTest, SymbolsAreNeverKept) {
  const testing::StateHome home;
  run(at_symbol("main") + "Shift-F12 \"entry_here\" Enter F12 F3 F9 \"entry*\" Enter F6 \"+1\" Enter Esc");
  const HeadlessRun again = run("Enter Enter F12 F7 F3");
  EXPECT_TRUE(screen_shows(again, "entry_here"));
  EXPECT_FALSE(screen_shows(again, "main"));
  EXPECT_FALSE(screen_shows(again, "twice"));
}

}  // namespace
}  // namespace vorn
