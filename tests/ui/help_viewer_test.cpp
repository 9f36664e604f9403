/*
 * Tests loading and showing the help file: the status codes and messages for unusable files,
 * section lookup that ignores letter case, comments, and included sections with their loop, depth
 * and line limits. It also covers the list window and the F1 key of input lines. The fixture
 * installs the UI hooks and resets the loaded help before and after each test, clearing the help
 * path at the end. Messages and windows wait for a key. With no key queued a call throws
 * InputExhausted, the test checks the screen, and discard_windows clears the windows before the
 * next request.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/screen.h"
#include "temp_files.h"
#include "ui/help_viewer.h"
#include "ui/input_dialog.h"
#include "ui/ui_hooks.h"
#include "ui_fixture.h"

namespace vorn {
namespace {

using Lines = std::vector<std::string_view>;

class HelpViewer : public UiTest {
 protected:
  HelpViewer() {
    install_ui_hooks();
    reset_help();
  }
  ~HelpViewer() override {
    reset_help();
    loaded_help.path.clear();
  }
  // Writes the text into the fixture's temporary directory and points the loader at it. Loading
  // happens later, through load_help or when show_help needs the file.
  void use_help_text(std::string_view text) { loaded_help.path = dir.write("VORN32DEMO.HLP", text); }
  bool screen_shows(std::string_view text) const {
    for (int row = 0; row < screen_rows; ++row)
      if (console.row(row).find(text) != std::string::npos) return true;
    return false;
  }
  testing::TempDir dir;
};

TEST_F(HelpViewer, UnusableFilesGiveTheirMessageOnEveryRequest) {
  const std::string header = "[VornHelp 7.00]\n[Hex]\nline\n";
  const struct {
    const char* name;
    std::string text;  // empty: no file
    int status;
    const char* message;
  } cases[] = {
      {"missing", "", help_status::not_available, "Help file not available"},
      {"60,000 bytes", header + std::string(60000 - header.size() - 6, 'x') + "\n[End]", help_status::too_long,
       "Help file too long"},
      {"no [End]", header, help_status::missing_end, "Missing \"[END]\""},
      {"no header", "[Hex]\nline\n[End]\n", help_status::invalid, "Invalid helpfile"},
      {"header cut short", "[VornHelp 7.0", help_status::invalid, "Invalid helpfile"},
  };
  for (const auto& c : cases) {
    // Every case starts from an unloaded help, so its status comes from its own file alone.
    reset_help();
    loaded_help.path = c.text.empty() ? (dir.path() / "absent.hlp").string() : dir.write("h.hlp", c.text);
    // Two requests in a row check that the failure is reported again on the second request, with
    // the same status, rather than only on the first.
    for (int request = 0; request < 2; ++request) {
      EXPECT_THROW(show_help("Hex"), InputExhausted) << c.name;  // the message waits for a key
      EXPECT_TRUE(screen_shows(c.message)) << c.name;
      EXPECT_EQ(loaded_help.status, c.status) << c.name;
      discard_windows();
    }
  }
}

TEST_F(HelpViewer, FileOfTheLimitIsAccepted) {
  const std::string head = "[VornHelp 7.00]\n[Hex]\n";
  // Built like the too-long case but exactly help_file_limit bytes long, so the limit itself is
  // allowed.
  use_help_text(head + std::string(help_file_limit - head.size() - 6, 'x') + "\n[End]");
  EXPECT_EQ(load_help(), help_status::loaded);
}

// The text has blanks before a lower-case header with trailing words, both CRLF and LF line ends,
// and comments. Plus lines either include a section or, when not bracketed, are shown as written.
// It also holds a self-include, a pair of mutual includes, a section with only a comment, an
// include of an absent section, and sections placed after [end].
constexpr std::string_view sections_file =
    " \t\r\n[vornhelp 7.00] lower case is fine\r\n"
    "[Keys]\r\n"
    "Up    one line up\r\n"
    "[HEX] the view of bytes\r\n"
    "Hex view\r\n"
    "; a comment\r\n"
    "+[Keys]\r\n"
    "+ a plus line shown as it is\r\n"
    "[Loop]\n"
    "loop line\n"
    "+[Loop]\n"
    "[A]\n"
    "+[B]\n"
    "[B]\n"
    "b line\n"
    "+[A]\n"
    "[Empty]\n"
    "; only a comment\n"
    "[Missing]\n"
    "+[Nowhere]\n"
    "after\n"
    "[end]\n"
    "[Late]\n"
    "after the end\n";

TEST_F(HelpViewer, SectionsCommentsAndIncludes) {
  use_help_text(sections_file);
  ASSERT_EQ(load_help(), help_status::loaded);
  const struct {
    const char* name;
    Lines lines;
  } cases[] = {
      {"Hex", {"Hex view", "Up    one line up", "+ a plus line shown as it is"}},
      {"hex", {"Hex view", "Up    one line up", "+ a plus line shown as it is"}},
      {"Loop", {"loop line"}},  // a section that includes itself
      {"A", {"b line"}},        // two sections that include each other
      {"Empty", {}},
      {"Late", {}},  // after the end
      {"He", {}},    // a prefix of a name is not the name
  };
  // Names match without regard to letter case. An include puts the included section's lines where
  // the plus line stood: Hex gives its own line, then Keys' line, then its plain plus line.
  for (const auto& c : cases) EXPECT_EQ(help_section_lines(c.name), c.lines) << c.name;
}

TEST_F(HelpViewer, IncludesNestUpToTheDepthLimit) {
  std::string text = "[VornHelp 7.00]\n";
  // Twelve sections S0 to S11 each hold one line and include the next, and the chain ends at S12.
  // The depth limit cuts this chain before its end.
  for (int i = 0; i < 12; ++i) text += "[S" + std::to_string(i) + "]\nline " + std::to_string(i) + "\n+[S" + std::to_string(i + 1) + "]\n";
  use_help_text(text + "[S12]\nlast\n[End]\n");
  load_help();
  const Lines lines = help_section_lines("S0");
  // Each level adds one line, so the line count equals the depth limit. The last line coming from
  // S7 shows where the chain was cut.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(help_include_depth_limit));
  EXPECT_EQ(lines.back(), "line 7");
}

TEST_F(HelpViewer, ShowsTheSectionInAListWindow) {
  use_help_text(sections_file);
  console.keys("Down");
  // The window is still open when the keys run out, so its title and lines can be read from the
  // screen.
  EXPECT_THROW(show_help("hex"), InputExhausted);
  // The title carries the name in the form it was requested, not as the file spells it.
  EXPECT_TRUE(screen_shows("[hex]"));
  EXPECT_TRUE(screen_shows("Up    one line up"));
  discard_windows();
  console.keys("Esc");
  // Esc closes the window, so show_help returns normally and leaves no window behind.
  show_help("Hex");
  EXPECT_EQ(open_window_count(), 0);
  show_help("Empty");  // nothing to show: no window, no key read
  EXPECT_EQ(open_window_count(), 0);
}

TEST_F(HelpViewer, MissingSectionsAreReported) {
  use_help_text(sections_file);
  const struct {
    const char* name;
    const char* message;
  } cases[] = {{"Nope", "Section not found: [Nope]"},
               {"Late", "Section not found: [Late]"},
               {"Missing", "Section not found: [Nowhere]"}};
  for (const auto& c : cases) {
    // Late lies after [end] and is therefore not found. Missing does exist, but its include names
    // an absent section, and the message names that section.
    EXPECT_THROW(show_help(c.name), InputExhausted) << c.name;
    EXPECT_TRUE(screen_shows(c.message)) << c.name;
    discard_windows();
  }
  console.keys("Esc");  // answers the message; the rest of the section is still shown
  EXPECT_THROW(show_help("Missing"), InputExhausted);
  EXPECT_TRUE(screen_shows("after"));
}

TEST_F(HelpViewer, SectionsStopAtTheLineLimit) {
  std::string text = "[VornHelp 7.00]\n[Big]\n";
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\n";
  text += "+[More]\n[More]\n";
  for (int i = 0; i < 50; ++i) text += "more " + std::to_string(i) + "\n";
  text += "[End]\n";
  use_help_text(text);
  load_help();
  Lines lines;
  // Big has 100 lines of its own and includes the 50 lines of More, which is past the line limit.
  // The message waits for a key, so the call throws.
  EXPECT_THROW(lines = help_section_lines("Big"), InputExhausted);
  EXPECT_TRUE(screen_shows("Too many lines in help section"));
  discard_windows();
  console.keys("Esc");
  // With Esc queued, the message is answered and the cut list is returned. Its end at "more 27"
  // shows that the cut falls inside the included section.
  lines = help_section_lines("Big");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(help_section_line_limit));
  EXPECT_EQ(lines.back(), "more 27");
}

TEST_F(HelpViewer, F1InAnInputLineShowsItsSection) {
  use_help_text("[VornHelp 7.00]\n[GetStringPattern]\npattern help\n[End]\n");
  std::string pattern;
  console.keys("F1");
  // filter_input's field asks for the GetStringPattern section, and F1 opens it in the help
  // window.
  EXPECT_THROW(filter_input(pattern, 20, -1), InputExhausted);
  EXPECT_TRUE(screen_shows("[GetStringPattern]"));
  EXPECT_TRUE(screen_shows("pattern help"));
  discard_windows();
  console.keys("F1 Enter");  // an input without a section refuses F1
  plain_input(pattern, 20, "Plain");
  // The refusal is a single beep, which the headless backend counts.
  EXPECT_EQ(console.backend.beeps(), 1);
}

// The sections that the program's places ask for.
constexpr std::string_view requested_sections[] = {
    "Text",       "Hex",     "Code",      "HistoryFiles", "FileList",  "BlockFromFile",
    "OffsetsTable", "NamesMenu", "HeaderPE", "HeaderELF", "HeaderMZ",   "PE Object", "Strings",
    "XlatTable",  "XlatChart", "Base",    "BitsEdit",     "GetStringPattern", "FindEdit",
};

TEST_F(HelpViewer, ShippedHelpFileHasEveryRequestedSection) {
  const char* source = std::getenv("VORN_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // VORN_SOURCE_DIR must point at the source tree, and the help file shipped under its data
  // directory is loaded.
  loaded_help.path = std::string(source) + "/data/" + std::string(help_file_name);
  ASSERT_EQ(load_help(), help_status::loaded);
  for (std::string_view name : requested_sections) {
    EXPECT_GE(find_help_section(name), 0) << name;
    // No key is queued: a message about a missing include or too many lines would throw.
    EXPECT_FALSE(help_section_lines(name).empty()) << name;
  }
}

}  // namespace
}  // namespace vorn
