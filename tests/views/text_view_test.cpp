#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "records/file_ring.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// Glyphs of the control characters as the screen shows them.
const std::string cr_glyph = "\u266A";
const std::string lf_glyph = "\u25D9";

// A view row without the position bar's cell in column 0 (one UTF-8 character of 3 bytes).
std::string view_row(const HeadlessRun& run, int row) {
  const std::string& text = run.rows.at(static_cast<std::size_t>(row));
  return text.size() > 3 ? text.substr(3) : std::string{};
}

// The first `count` view rows (screen rows 1 ..).
std::vector<std::string> view_rows_of(const HeadlessRun& run, int count) {
  std::vector<std::string> rows;
  for (int row = 1; row <= count; ++row) rows.push_back(view_row(run, row));
  return rows;
}

// The view rows of a 25-row screen (the bar row excluded).
std::vector<std::string> page_of(const HeadlessRun& run) { return view_rows_of(run, 23); }

// Letters a, b, c ... repeated: every column of a long line tells where it is.
std::string alphabet_run(std::size_t length, std::size_t first = 0) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (first + i) % 26);
  return text;
}

std::string repeated(std::string_view keys, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) (script += keys) += ' ';
  return script;
}

class TextViewTest : public ::testing::Test {
 protected:
  HeadlessRun text(std::string_view bytes, std::string_view keys = "", ConsoleSize size = {80, 25}) {
    return run_headless({dir.write("file", bytes)}, keys, size);
  }
  testing::TempDir dir;
};

TEST_F(TextViewTest, PagesOfASmallFileUnwrappedAndWrapped) {
  const std::string hundred = alphabet_run(100);
  const std::string bytes = "Hello world\r\n\tTabbed\tx\r\n\r\n" + hundred + "\r\nend";

  HeadlessRun run = text(bytes);
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(view_rows_of(run, 6),
            (std::vector<std::string>{"Hello world", "        Tabbed  x", "", hundred.substr(0, 79), "end", ""}));
  EXPECT_NE(run.rows[24].find("2Wrap"), std::string::npos);
  EXPECT_NE(run.rows[24].find("6LnFeed"), std::string::npos);

  run = text(bytes, "F2");
  EXPECT_EQ(view_rows_of(run, 7), (std::vector<std::string>{"Hello world", "        Tabbed  x", "",
                                                             hundred.substr(0, 79), hundred.substr(79), "end", ""}));
  EXPECT_NE(run.rows[24].find("2Unwrap"), std::string::npos);

  run = text(bytes, "Ctrl-F6");
  EXPECT_EQ(view_row(run, 2), "\u25CBTabbed\u25CBx") << "tabs shown as characters";
  EXPECT_NE(text(bytes, "+Ctrl").rows[24].find("6TabOff"), std::string::npos);
  EXPECT_NE(text(bytes, "Ctrl-F6 +Ctrl").rows[24].find("6TabOn"), std::string::npos);
}

// The rows of files that stress the line breaks: each case gives the bytes, the keys and the
// first rows expected.
struct RowCase {
  const char* name;
  std::string bytes;
  std::string keys;
  std::vector<std::string> rows;
};

// A UTF-16 file whose units 0x0D41 0x0A00 0x4200 hold the bytes of a CR/LF (0D 00 0A 00)
// across them, then "B\r\nC" and a long line: only whole units break a line.
std::string utf16_line_feed_bytes_within_units() {
  std::string bytes("\xFF\xFE" "A\0" "\x41\x0D" "\x00\x0A" "\x00\x42" "B\0" "\r\0\n\0" "C\0", 18);
  for (int i = 0; i < 400; ++i) bytes += std::string("D\0", 2);
  return bytes;
}

TEST_F(TextViewTest, RowsOfDifficultFiles) {
  const std::string letters = alphabet_run(200);
  const std::string binary = letters + "\x01";
  const std::string x296(296, 'x');
  const std::vector<RowCase> cases = {
      {"no line feed, wrapped: rows of the view's width", binary, "",
       {letters.substr(0, 79), letters.substr(79, 79), letters.substr(158) + "\u263A", ""}},
      {"Down moves by one row", binary, "Down", {letters.substr(79, 79), letters.substr(158) + "\u263A", ""}},
      {"a tab at column 5", "abcde\tX\r\n", "", {"abcde   X", ""}},
      {"a tab reaching past the line length ends the row", std::string(77, 'a') + "\tY\r\nZ", "F2",
       {std::string(77, 'a'), "Y", "Z"}},
      {"a lone CR under CR/LF is a character", "xy\r\nab\rcd\r\nef", "", {"xy", "ab" + cr_glyph + "cd", "ef"}},
      {"under CR the LF after it starts the next row", "ab\rcd\r\nef", "", {"ab", "cd", lf_glyph + "ef"}},
      {"CR-only file", "a\rb\r\rc", "", {"a", "b", "", "c"}},
      {"LF-only file", "a\nb\n\nc\n", "", {"a", "b", "", "c", ""}},
      {"NUL line feeds", std::string("ab\0cd\0\0ef", 9), "F6 F4", {"ab", "cd", "", "ef"}},
      {"a line of 300 characters unwrapped", x296 + "yyyy\r\nz", "", {x296.substr(0, 79), "yyyy", "z"}},
      {"a line of exactly the view's width takes one row", std::string(79, 'w') + "\r\nz", "F2",
       {std::string(79, 'w'), "z", ""}},
      {"the last byte is half a CR/LF", "ab\r\ncd\r", "", {"ab", "cd" + cr_glyph, ""}},
      {"UTF-16 units", std::string("\xFF\xFE" "A\0B\0\r\0\n\0C\0", 12), "", {"?AB", "C", ""}},
      {"UTF-16 units whose bytes hold a line feed off a unit's start", utf16_line_feed_bytes_within_units(),
       "F2", {"?A???B", "C" + std::string(78, 'D'), std::string(79, 'D')}},
  };
  for (const RowCase& c : cases) {
    const HeadlessRun run = text(c.bytes, c.keys);
    EXPECT_EQ(view_rows_of(run, static_cast<int>(c.rows.size())), c.rows) << c.name;
  }
}

TEST_F(TextViewTest, TheLineFeedMenu) {
  const std::string bytes = "a\r\nb\rc";
  HeadlessRun run = text(bytes, "F6");
  bool titled = false;
  for (const std::string& row : run.rows) titled = titled || row.find("Select \"LineFeed\"") != std::string::npos;
  EXPECT_TRUE(titled);
  EXPECT_NE(run.rows[24].find("1CR/LF  2CR     3LF     4NULL"), std::string::npos);

  const std::vector<RowCase> cases = {
      {"Esc keeps CR/LF", bytes, "F6 Esc", {"a", "b" + cr_glyph + "c"}},
      {"F3 takes LF", bytes, "F6 F3", {"a" + cr_glyph, "b" + cr_glyph + "c"}},
      {"Enter takes the selected CR", bytes, "F6 Down Enter", {"a", lf_glyph + "b", "c"}},
  };
  for (const RowCase& c : cases) {
    run = text(c.bytes, c.keys);
    EXPECT_EQ(view_rows_of(run, static_cast<int>(c.rows.size())), c.rows) << c.name;
  }
}

TEST_F(TextViewTest, TheEdgesOfTheFileStopTheRows) {
  for (const char* keys : {"Up", "PgUp", "Ctrl-PgUp", "F2 Up"}) {
    EXPECT_EQ(view_rows_of(text("one\r\ntwo", keys), 2), (std::vector<std::string>{"one", "two"})) << keys;
  }
  HeadlessRun run = text("one\r\ntwo\r\n", "PgDn");
  EXPECT_EQ(view_rows_of(run, 3), (std::vector<std::string>{"one", "two", ""}));
  EXPECT_EQ(run.beeps, 1);
  run = text("one\r\n", "Down");
  EXPECT_EQ(view_rows_of(run, 2), (std::vector<std::string>{"one", ""}));
  EXPECT_EQ(run.beeps, 1);
  run = text("one\r\ntwo", "Down");
  EXPECT_EQ(view_row(run, 1), "two");
  EXPECT_EQ(run.beeps, 0);
}

// A file of lines of many lengths: empty, short, one short of the width, the width, longer
// than a row, longer than an unwrapped line, with tabs.
std::string mixed_lines() {
  constexpr int lengths[] = {0, 1, 5, 40, 78, 79, 80, 81, 150, 296, 300, 600, 12, 0, 0, 33};
  std::string text;
  for (int i = 0; i < 160; ++i) {
    const int length = lengths[(i * 7) % std::size(lengths)];
    text += (i % 5 == 0 ? "\t" : "") + alphabet_run(static_cast<std::size_t>(length), static_cast<std::size_t>(i)) + "\r\n";
  }
  return text + "last";
}

TEST_F(TextViewTest, PagingBackRetracesThePagesPagedForward) {
  // Text lines, and binary bytes without a line feed (wrapped until F2); both longer than six
  // pages, so that PgDn always moves.
  for (const std::string& bytes : {mixed_lines(), alphabet_run(50000) + "\x01"}) {
    for (const char* wrap : {"", "F2 "}) {
      for (int pages = 0; pages < 6; ++pages) {
        const std::string forward = wrap + repeated("PgDn", pages);
        const std::vector<std::string> expected = page_of(text(bytes, forward));
        EXPECT_EQ(page_of(text(bytes, forward + "PgDn PgUp")), expected) << wrap << pages;
        EXPECT_EQ(page_of(text(bytes, forward + "Down Down Down Up Up Up")), expected) << wrap << pages;
        if (pages > 0) {
          EXPECT_EQ(page_of(text(bytes, forward + "PgUp PgDn")), expected) << wrap << pages;
        }
      }
    }
  }
}

TEST_F(TextViewTest, CtrlEndShowsTheLastPageEndingWithTheLastLine) {
  const std::string bytes = mixed_lines();
  for (const char* wrap : {"", "F2 "}) {
    const HeadlessRun run = text(bytes, std::string(wrap) + "Ctrl-End");
    EXPECT_EQ(view_row(run, 23), "last") << wrap;
    EXPECT_EQ(page_of(text(bytes, std::string(wrap) + "Ctrl-End PgUp PgDn")), page_of(run)) << wrap;
    EXPECT_EQ(text(bytes, std::string(wrap) + "Ctrl-End PgDn").beeps, 1) << wrap;
  }
  EXPECT_EQ(view_row(text("", "Ctrl-End"), 1), "") << "an empty file";
}

TEST_F(TextViewTest, HorizontalScrollingStaysWithinTheLine) {
  const std::string line = alphabet_run(300);
  const std::string bytes = line + "\r\nshort\r\n";
  const int widest = 296 - 79;
  struct ScrollCase {
    const char* keys;
    int column;
  };
  const ScrollCase cases[] = {
      {"Left", 0},
      {"Right Right", 2},
      {"Ctrl-Right", 20},
      {"Ctrl-Right Left Ctrl-Left", 0},
      {"End", widest},
      {"End Right", widest},
      {"End Ctrl-Right", widest},
      {"End Home", 0},
  };
  for (const ScrollCase& c : cases) {
    const HeadlessRun run = text(bytes, c.keys);
    EXPECT_EQ(view_row(run, 1), line.substr(static_cast<std::size_t>(c.column), 79)) << c.keys;
    EXPECT_NE(run.rows[0].find(" " + std::to_string(c.column) + " "), std::string::npos) << c.keys;
  }
  EXPECT_EQ(view_row(text(bytes, repeated("Ctrl-Right", 12)), 1), line.substr(widest, 79));
  EXPECT_EQ(view_row(text("short\r\n", "Right End"), 1), "short") << "nothing beyond the width to show";
  EXPECT_EQ(view_row(text(bytes, "F2 Right End"), 1), line.substr(0, 79)) << "wrapped lines do not scroll";
  EXPECT_EQ(text(bytes, "End +Ctrl +Alt").rows[0].substr(3, 5), "218<.") << "the ruler counts from the column shown";
}

TEST_F(TextViewTest, BlockKeysAreRefused) {
  for (const char* key : {"*", "[", "]", "Ins", "Alt-Keypad-*"}) {
    const HeadlessRun run = text("abc\r\n", key);
    EXPECT_EQ(run.beeps, 1) << key;
    EXPECT_EQ(view_row(run, 1), "abc") << key;
    EXPECT_NE(run.rows[0].find("FRO --------"), std::string::npos) << key << ": the ring stays in overwrite";
  }
}

TEST_F(TextViewTest, CtrlLeftAndRightMoveWrappedTextByAUnit) {
  const std::string bytes = alphabet_run(100);
  EXPECT_EQ(view_row(text(bytes, "F2 Ctrl-Left Ctrl-Left"), 1), bytes.substr(2, 79));
  EXPECT_EQ(view_row(text(bytes, "F2 Ctrl-Left Ctrl-Left Ctrl-Right"), 1), bytes.substr(1, 79));
  const HeadlessRun run = text(bytes, "F2 Ctrl-Right");
  EXPECT_EQ(view_row(run, 1), bytes.substr(0, 79));
  EXPECT_EQ(current_file().top_offset, 0u);
  EXPECT_EQ(view_row(text("ab", "F2 Ctrl-Left Ctrl-Left"), 1), "b") << "not past the last byte";
}

// The eight digits of the status line's offset field.
std::string status_offset(const HeadlessRun& run) {
  const std::string& status = run.rows.at(0);
  const std::size_t separator = status.find("\u2502");
  return separator < 8 ? std::string{} : status.substr(separator - 8, 8);
}

// The status line shows the first byte of the page on the screen, at once after the key that
// moved it.
TEST_F(TextViewTest, TheStatusOffsetIsThePageShown) {
  std::string bytes;
  for (int line = 0; line < 100; ++line) bytes += "line " + std::to_string(1000 + line) + "\n";  // 10 bytes each
  const struct {
    const char* keys;
    const char* offset;
    const char* first_row;
  } cases[] = {
      {"Down", "0000000A", "line 1001"},
      {"Down Down Up", "0000000A", "line 1001"},
      {"PgDn", "000000E6", "line 1023"},
      {"PgDn PgDn PgUp", "000000E6", "line 1023"},
      {"Ctrl-End", "00000302", "line 1077"},
      {"F5 \"1F4\" Enter", "00000186", "line 1039"},
      {"F2 Ctrl-Left", "00000001", "ine 1000"},
      {"F2 Ctrl-Left Ctrl-Left Ctrl-Right", "00000001", "ine 1000"},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = text(bytes, c.keys);
    EXPECT_EQ(view_row(run, 1).substr(0, std::string_view(c.first_row).size()), c.first_row) << c.keys;
    EXPECT_EQ(status_offset(run), c.offset) << c.keys << ": " << run.rows[0];
  }
}

// F1 explains wrapped Ctrl-Left and Ctrl-Right the way they move the text: Ctrl-Left shows
// the text one character further left (the test above), Ctrl-Right further right.
TEST_F(TextViewTest, TheHelpTellsWhichWayWrappedTextMoves) {
  const HeadlessRun run = text("abc", "F1");
  const auto row_with = [&](std::string_view key) {
    for (const std::string& row : run.rows)
      if (row.find(key) != std::string::npos) return row;
    return std::string{};
  };
  EXPECT_NE(row_with(" Ctrl-Left ").find("wrapped: the text one character left;"), std::string::npos);
  EXPECT_NE(row_with(" Ctrl-Right ").find("wrapped: the text one character right;"), std::string::npos);
}

TEST_F(TextViewTest, PassingThroughWithEnterKeepsTheCursor) {
  // Hex view with the cursor on 'e', through Decode to the Text view (its top on the line's
  // start) and straight on with Enter to the Hex view.
  const std::string to_text = "Enter " + repeated("Right", 6) + "Enter Enter ";
  text("abc\r\ndefgh", to_text + "Enter");
  EXPECT_EQ(current_file().mode, 2u);
  EXPECT_EQ(current_file().cursor_offset, 6u);
  text("abc\r\ndefgh", to_text + "Up Down Enter");
  EXPECT_EQ(current_file().mode, 2u);
  EXPECT_EQ(current_file().cursor_offset, 5u) << "a key in the Text view makes its top the cursor";
}

// UTF-8 text as a user writes it, and bytes that are no UTF-8.
const std::string readme_line = "Привет, мир! Grüße — “quotes” 日本語";

// Characters of many widths and lengths, broken bytes among them: lines of every length.
std::string utf8_lines() {
  constexpr std::string_view pieces[] = {"я", "Ж", "日", "本", "\xFF", "a", "€", "e\xCC\x81", "😀", "\xE2\x82", " "};
  constexpr int lengths[] = {0, 1, 5, 39, 40, 78, 79, 80, 150, 148, 296, 297, 600, 12, 0, 33};
  std::string text;
  for (int i = 0; i < 200; ++i) {
    const int length = lengths[(i * 7) % std::size(lengths)];
    for (int c = 0; c < length; ++c) text += pieces[static_cast<std::size_t>(i + c * 3) % std::size(pieces)];
    text += "\n";
  }
  return text + "last";
}

// The attribute digits of a view row's cells (the position bar's cell left out).
std::string view_attributes(const HeadlessRun& run, int row) { return run.attributes.at(static_cast<std::size_t>(row)).substr(2); }

// The same rows at the end of a file and with a long line after them: rows well before the end
// are laid out straight from the window, those near it through checks of every byte.
std::vector<std::string> at_and_before_the_end(const std::string& bytes) { return {bytes, bytes + "\n" + std::string(3000, 'x')}; }

TEST_F(TextViewTest, Utf8CharactersTakeTheirCells) {
  // Runs of 2- and 3-byte characters broken by a C1 control, marks, an overlong form and widths.
  const std::string runs = "grp яяя\xC2\x85яя\xCC\x81я日\xE3\x82\x99日€яя\xC1\xBFяя€\xE0\x80\xAF";
  const std::string bytes = readme_line + "\n" + "tab\there e\xCC\x81t\xC3\xA9\n" + "bad \xFF\xC3(\xE2\x82\n" +
                            "ctl \x1F\x7F\xC2\x85\n" + runs + "\n" + "end \xE6\x97";
  for (const std::string& file : at_and_before_the_end(bytes)) {
    const HeadlessRun run = text(file, "F8 Down Enter");
    EXPECT_EQ(view_rows_of(run, 6), (std::vector<std::string>{readme_line, "tab     here et\u00E9", "bad \uFFFD\uFFFD(\uFFFD\uFFFD",
                                                              "ctl \u25BC\u2302\uFFFD", "grp яяя\uFFFDяяя日日€яя\uFFFD\uFFFDяя€\uFFFD\uFFFD\uFFFD",
                                                              "end \uFFFD\uFFFD"}));
    EXPECT_EQ(view_attributes(run, 3).substr(0, 18), "1B1B1B1B1C1C1B1C1C") << "broken bytes in a colour of their own";
    EXPECT_EQ(view_attributes(run, 4).substr(0, 14), "1B1B1B1B1B1B1B") << "a C1 control is no broken byte";
    EXPECT_EQ(view_attributes(run, 6).substr(8, 4), "1C1C") << "cut at the end of the file, or by the line feed";
  }
  EXPECT_EQ(page_of(text(bytes, "F8 Down Enter")).back(), "");
}

TEST_F(TextViewTest, Utf8RowsWrapAndScrollByCells) {
  const std::string a78(78, 'a');
  for (const std::string& file : at_and_before_the_end(a78 + "日b\n" + std::string(79, 'a') + "\xCC\x81" + "b\n" + a78 + "😀\n")) {
    const HeadlessRun wide = text(file, "F2");
    EXPECT_EQ(view_rows_of(wide, 6), (std::vector<std::string>{a78, "日b", std::string(79, 'a'), "b", a78, "😀"}))
        << "a wide character that does not fit goes to the next row; a mark joins the full row";
  }
  for (const std::string& file : at_and_before_the_end("日本語abc\n")) {
    EXPECT_EQ(view_row(text(file, "Right"), 1), " 本語abc") << "half a wide character shows as a space";
    EXPECT_EQ(view_row(text(file, "Right Right"), 1), "本語abc");
  }
  EXPECT_EQ(view_row(text("яя日\n", "F2 Ctrl-Left"), 1), "я日") << "wrapped text moves by a character";
  EXPECT_EQ(view_row(text("яя日\n", "F2 Ctrl-Left Ctrl-Left Ctrl-Right"), 1), "я日");
}

TEST_F(TextViewTest, Utf8GoToTheMiddleOfACharacterStartsThePageAtItsFirstByte) {
  const std::string bytes = std::string(20000, 'x') + "\n" + [] {
    std::string cyrillic;
    for (int i = 0; i < 10000; ++i) cyrillic += "я";
    return cyrillic;
  }();
  for (const char* wrap : {"", "F2 "}) {
    const HeadlessRun middle = text(bytes, std::string(wrap) + "F5 \"8002\" Enter");  // the second byte of a я
    const std::uint64_t top = current_file().top_offset;
    EXPECT_EQ((top - 20001) % 2, 0u) << wrap << "the page starts on a character";
    text(bytes, std::string(wrap) + "F5 \"8001\" Enter");  // its first byte
    EXPECT_EQ(current_file().top_offset, top) << wrap;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%08llX", static_cast<unsigned long long>(top));
    EXPECT_EQ(status_offset(middle), shown) << wrap << "the status offset is the page's first byte";
  }
}

TEST_F(TextViewTest, Utf8PagingBackRetracesThePagesPagedForward) {
  const std::string bytes = utf8_lines();
  for (const char* wrap : {"", "F2 "}) {
    for (int pages = 0; pages < 6; ++pages) {
      const std::string forward = "F8 Down Enter " + std::string(wrap) + repeated("PgDn", pages);
      const HeadlessRun there = text(bytes, forward);
      const std::vector<std::string> expected = page_of(there);
      const std::string offset = status_offset(there);
      const HeadlessRun paged = text(bytes, forward + "PgDn PgUp");
      EXPECT_EQ(page_of(paged), expected) << wrap << pages;
      EXPECT_EQ(status_offset(paged), offset) << wrap << pages;
      EXPECT_EQ(page_of(text(bytes, forward + "Down Down Down Up Up Up")), expected) << wrap << pages;
      if (pages > 0) {
        EXPECT_EQ(page_of(text(bytes, forward + "PgUp PgDn")), expected) << wrap << pages;
      }
    }
  }
}

// A line of some 60,000 bytes (a few pages unwrapped): characters of every width and broken
// bytes, far longer than the 16 rows' worth of bytes that paging back once laid out a line
// from its start within, between short lines.
std::string long_utf8_line(std::size_t length = 60000) {
  constexpr std::string_view pieces[] = {"я", "日", "a", "\xFF", "😀", "e\xCC\x81", "本本", "\t", "€"};
  std::string line;
  for (std::size_t i = 0; line.size() < length; ++i) line += pieces[(i * i + i / 3) % std::size(pieces)];
  return "short\r\n" + line + "\r\nend\r\n";
}

TEST_F(TextViewTest, Utf8PagingBackOverALongLineRetracesThePagesPagedForward) {
  const std::string bytes = long_utf8_line();
  for (const char* wrap : {"", "F2 "}) {
    for (int pages = 1; pages < 3; ++pages) {
      const std::string forward = "F8 Down Enter " + std::string(wrap) + "Down " + repeated("PgDn", pages);
      const HeadlessRun there = text(bytes, forward);
      const std::vector<std::string> expected = page_of(there);
      const HeadlessRun paged = text(bytes, forward + "PgDn PgUp");
      EXPECT_EQ(page_of(paged), expected) << wrap << pages;
      EXPECT_EQ(status_offset(paged), status_offset(there)) << wrap << pages;
      EXPECT_EQ(page_of(text(bytes, forward + "PgUp PgDn")), expected) << wrap << pages;
      EXPECT_EQ(page_of(text(bytes, forward + "Down Down Down Up Up Up")), expected) << wrap << pages;
    }
    const std::string last = "F8 Down Enter " + std::string(wrap) + "Ctrl-End ";
    EXPECT_EQ(page_of(text(bytes, last + "PgUp PgDn")), page_of(text(bytes, last))) << wrap;
  }
}

// Far into a line whose start lies beyond what a step back looks at (64 KiB in UTF-8, 16 rows
// in the other tables), going back walks back from the row, where a wide character or a tab
// stops the walk elsewhere than where the rows laid out forward start: the rows paged through
// forward are remembered, so that paging back retraces them.
TEST_F(TextViewTest, PagingBackInTheMiddleOfAVeryLongLineRetracesThePagesPagedForward) {
  const std::string bytes = long_utf8_line(200000);
  // UTF-16 units: letters and a tab now and then.
  std::string units;
  for (const char byte : repeated(alphabet_run(700), 200)) (units += byte == ' ' ? '\t' : byte) += '\0';
  struct Table {
    const char* keys;
    const std::string& bytes;
  };
  // UTF-8, the bytes as they are with tabs expanded and not, and UTF-16.
  const Table tables[] = {{"F8 Down Enter ", bytes}, {"", bytes}, {"Ctrl-F6 ", bytes}, {"F8 End Enter ", units}};
  for (const Table& table : tables) {
    for (const char* wrap : {"", "F2 "}) {
      const std::string there = std::string(table.keys) + wrap + "F5 \"186A0\" Enter ";
      const HeadlessRun start = text(table.bytes, there);
      for (const char* moves : {"PgDn PgUp", "PgDn PgDn Down PgUp Up PgUp"}) {
        const HeadlessRun back = text(table.bytes, there + moves);
        EXPECT_EQ(page_of(back), page_of(start)) << table.keys << wrap << moves;
        EXPECT_EQ(status_offset(back), status_offset(start)) << table.keys << wrap << moves;
      }
    }
  }
}

// A move by a few rows or sideways takes the rows it shares with the page before from that
// page: the page is the one laid out afresh, which F2 F2 (the layout changed and changed back)
// forces at the same top.
TEST_F(TextViewTest, Utf8PagesMovedByRowsShowTheRowsLaidOutAfresh) {
  const std::string moves[] = {"Down", "Down Down Down", "Down Up", "Up", "PgDn Up Up", "PgDn Down Up Up Up Down",
                               "Right", "PgDn Right Down Left Up", "Ctrl-End Up Up Down"};
  for (const std::string& bytes : {utf8_lines(), long_utf8_line()}) {
    for (const char* wrap : {"", "F2 "}) {
      for (const std::string& move : moves) {
        const std::string keys = "F8 Down Enter " + std::string(wrap) + "Down PgDn " + move;
        const HeadlessRun kept = text(bytes, keys + " Home");
        EXPECT_EQ(page_of(kept), page_of(text(bytes, keys + " F2 F2"))) << wrap << move;
        EXPECT_EQ(view_attributes(kept, 5), view_attributes(text(bytes, keys + " F2 F2"), 5)) << wrap << move;
      }
    }
  }
}

}  // namespace
}  // namespace vorn
