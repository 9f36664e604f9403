/*
 * Tests how TerminalRenderer turns an image of cells, each a Unicode character and a PC attribute
 * byte, into terminal bytes. image() builds rows from CP866 text, and frame() runs one
 * render_frame call and returns only that call's bytes. A renderer remembers what it last sent, so
 * the second frame from the same renderer holds only the differences. render_runs compares only
 * the cells of the given runs. Every non-empty output is wrapped in "\x1b[?2026h" and
 * "\x1b[?2026l".
 */
#include "platform/terminal_renderer.h"

#include <gtest/gtest.h>

#include "platform/cp866_unicode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vorn {
namespace {

// A small image: `rows` strings of CP866 characters, all with one attribute.
std::vector<ScreenCell> image(const std::vector<std::string>& rows, std::uint8_t attribute = 0x1B) {
  // Cells are row after row with no separator, so every row must be as long as the size the caller
  // passes.
  std::vector<ScreenCell> cells;
  for (const std::string& row : rows) {
    for (const char c : row) cells.push_back({cp866_to_unicode(static_cast<std::uint8_t>(c)), attribute});
  }
  return cells;
}

// Columns come first: {4, 2} is four columns by two rows.
constexpr ConsoleSize small{4, 2};
// A default cursor ends the first frame with "\x1b[?25l", hiding the terminal's cursor.
const TerminalCursor hidden{};

// `size` is the image's own size and `visible` is the terminal's size. `out` starts empty, so the
// result holds only this frame.
std::string frame(TerminalRenderer& renderer, const std::vector<ScreenCell>& cells, ConsoleSize size = small,
                  TerminalCursor cursor = hidden, ConsoleSize visible = small) {
  std::string out;
  renderer.render_frame(cells, size, visible, cursor, out);
  return out;
}

// The first frame resets attributes, clears the screen and then places each row with a 1-based
// row;column move. The attribute is sent once, before the first cell, since every cell shares it.
TEST(TerminalRenderer, FirstFramePaintsEverythingInsideSynchronizedOutput) {
  TerminalRenderer renderer;
  EXPECT_EQ(frame(renderer, image({"ab\x01\xcd", "    "})),
            "\x1b[?2026h\x1b[0m\x1b[2J"
            "\x1b[1;1H\x1b[0;96;44mab\xe2\x98\xba\xe2\x95\x90"
            "\x1b[2;1H    "
            "\x1b[?25l\x1b[?2026l");
}

// Identical cells and cursor give an empty string, without even the synchronized-output wrapper.
TEST(TerminalRenderer, UnchangedFrameWritesNothing) {
  TerminalRenderer renderer;
  const auto cells = image({"abcd", "efgh"});
  const TerminalCursor cursor{1, 2, true, false};
  frame(renderer, cells, small, cursor);
  EXPECT_EQ(frame(renderer, cells, small, cursor), "");
}

// A gap of up to four unchanged cells is sent as it stands rather than as a new cursor move. In
// "x....y" the gap is columns 1 to 4 and is bridged. In "x.....y" it is columns 1 to 5, so y gets
// its own move to 1;7.
TEST(TerminalRenderer, ChangedRunsWithShortGapsBridged) {
  struct Case {
    const char* name;
    std::string row;
    std::string bytes;
  };
  const std::string before = "..........";
  for (const Case& c : std::vector<Case>{
           {"one cell", "...x......", "\x1b[1;4Hx"},
           {"gap of four bridged", "x....y....", "\x1b[1;1Hx....y"},
           {"gap of five split", "x.....y...", "\x1b[1;1Hx\x1b[1;7Hy"},
           {"last column", ".........z", "\x1b[1;10Hz"},
       }) {
    TerminalRenderer renderer;
    // The first frame sets the baseline, so the second frame sends only what differs from it.
    frame(renderer, image({before}), {10, 1}, hidden, {10, 1});
    // The attribute is still the one the first frame left.
    EXPECT_EQ(frame(renderer, image({c.row}), {10, 1}, hidden, {10, 1}), "\x1b[?2026h" + c.bytes + "\x1b[?2026l")
        << c.name;
  }
}

// The low nibble of the attribute picks the foreground and the high nibble the background, each
// SGR starting with 0. For example, 0x1E gives 93 on 44, and 0xF0 keeps its high background bit as
// 107. find is used because only the attribute matters here, not the rest of the frame.
TEST(TerminalRenderer, PcColoursBecomeSgr) {
  struct Case {
    std::uint8_t attribute;
    const char* sgr;
  };
  for (const Case& c : {Case{0x07, "\x1b[0;37;40m"}, Case{0x1E, "\x1b[0;93;44m"}, Case{0x4E, "\x1b[0;93;41m"},
                        Case{0x70, "\x1b[0;30;47m"}, Case{0xF0, "\x1b[0;30;107m"}, Case{0x5E, "\x1b[0;93;45m"},
                        Case{0x31, "\x1b[0;34;46m"}, Case{0x08, "\x1b[0;90;40m"}}) {
    TerminalRenderer renderer;
    const std::string out = frame(renderer, image({"x"}, c.attribute), {1, 1}, hidden, {1, 1});
    EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos) << int(c.attribute);
  }
}

// Cells 0 and 1 share 0x1B and cells 2 and 3 share 0x70, so exactly two SGRs appear, one before
// "ab" and one before "cd".
TEST(TerminalRenderer, AttributeSentOnlyWhenItChanges) {
  TerminalRenderer renderer;
  std::vector<ScreenCell> cells = image({"abcd"});
  cells[2].attribute = 0x70;
  cells[3].attribute = 0x70;
  EXPECT_EQ(frame(renderer, cells, {4, 1}, hidden, {4, 1}),
            "\x1b[?2026h\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;96;44mab\x1b[0;30;47mcd\x1b[?25l\x1b[?2026l");
}

// By position, the cursor fields are row, column, visible and a shape flag. Moving from {1, 2} to
// {1, 3} sends only "\x1b[2;4H", the 0-based position made 1-based. Changing the flag sends
// "\x1b[2 q", and clearing visibility sends "\x1b[?25l".
TEST(TerminalRenderer, CursorFollowsDrawingAndShape) {
  TerminalRenderer renderer;
  const auto cells = image({"abcd", "efgh"});
  frame(renderer, cells, small, {1, 2, true, false});
  EXPECT_EQ(frame(renderer, cells, small, {1, 3, true, false}), "\x1b[?2026h\x1b[2;4H\x1b[?2026l");
  EXPECT_EQ(frame(renderer, cells, small, {1, 3, true, true}), "\x1b[?2026h\x1b[2 q\x1b[?2026l");
  EXPECT_EQ(frame(renderer, cells, small, {1, 3, false, true}), "\x1b[?2026h\x1b[?25l\x1b[?2026l");
  // Drawing moves the terminal's cursor: a visible cursor is placed again.
  EXPECT_EQ(frame(renderer, image({"abcd", "efgX"}), small, {0, 0, true, true}),
            "\x1b[?2026h\x1b[2;4HX\x1b[1;1H\x1b[?25h\x1b[?2026l");
}

// The terminal is only 3 by 1, so the fourth column and the whole second row are never sent.
TEST(TerminalRenderer, DrawingIsClippedToTheTerminal) {
  TerminalRenderer renderer;
  const std::string out = frame(renderer, image({"abcd", "efgh"}), small, hidden, {3, 1});
  EXPECT_EQ(out, "\x1b[?2026h\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;96;44mabc\x1b[?25l\x1b[?2026l");
}

// Index 12 is the length of the 8-byte "\x1b[?2026h" plus the 4-byte "\x1b[0m", so a full repaint
// starts right after them. A new image size clears the screen as invalidate() does.
TEST(TerminalRenderer, InvalidateOrNewSizeRepaintsAll) {
  TerminalRenderer renderer;
  const auto cells = image({"abcd", "efgh"});
  frame(renderer, cells);
  renderer.invalidate();
  EXPECT_EQ(frame(renderer, cells).find("\x1b[2J\x1b[1;1H\x1b[0;96;44mabcd\x1b[2;1Hefgh"), 12u);
  const auto wide = image({"abcdef"});
  EXPECT_NE(frame(renderer, wide, {6, 1}, hidden, {6, 1}).find("\x1b[2J"), std::string::npos);
}

// A partial frame compares and sends only the cells of its runs: a change elsewhere waits for
// a whole frame. Runs are cut to the terminal; a double-width character at a run's edge is
// sent whole; with nothing shown yet, the whole image is painted.
TEST(TerminalRenderer, PartialFrameLooksOnlyAtItsRuns) {
  // A run is {row, column, count}. For {1, 0, 4}, column 0 ('i') is unchanged, so only "JKL" is
  // sent from 2;2. For {1, 3, 99} on a 6-column terminal, the run is cut to columns 3 to 5, and
  // 'n' is unchanged. For {1, -3, 5}, the run is cut to columns 0 to 1.
  struct Case {
    const char* name;
    std::vector<CellRun> runs;
    ConsoleSize visible;
    std::string bytes;
  };
  const auto before = image({"abcdefgh", "ijklmnop", "qrstuvwx"});
  const auto after = image({"ABCDEFGH", "iJKLMnop", "qrstuvwX"});
  for (const Case& c : std::vector<Case>{
           {"one run", {{1, 0, 4}}, {8, 3}, "\x1b[2;2HJKL"},
           {"two rows", {{0, 6, 2}, {1, 4, 4}}, {8, 3}, "\x1b[1;7HGH\x1b[2;5HM"},
           {"run past the edge and row below the terminal", {{1, 3, 99}, {2, 0, 8}}, {6, 2}, "\x1b[2;4HLM"},
           {"empty and negative runs", {{0, 2, 0}, {-1, 0, 8}, {1, -3, 5}}, {8, 3}, "\x1b[2;2HJ"},
       }) {
    TerminalRenderer renderer;
    // The baseline is drawn with the case's terminal size, so both calls clip alike.
    frame(renderer, before, {8, 3}, hidden, c.visible);
    std::string out;
    renderer.render_runs(after, {8, 3}, c.visible, c.runs, hidden, out);
    EXPECT_EQ(out, "\x1b[?2026h" + c.bytes + "\x1b[?2026l") << c.name;
  }
  // This renderer has shown nothing yet, so the single run is ignored and the whole image is
  // painted; index 12 again follows the wrapper and the reset.
  TerminalRenderer renderer;
  std::string out;
  renderer.render_runs(before, {8, 3}, {8, 3}, std::vector<CellRun>{{1, 0, 1}}, hidden, out);
  EXPECT_EQ(out.find("\x1b[2J\x1b[1;1H\x1b[0;96;44mabcdefgh\x1b[2;1Hijklmnop\x1b[3;1Hqrstuvwx"), 12u);
  // What the runs left out is still to be sent by the next whole frame.
  EXPECT_EQ(frame(renderer, after, {8, 3}, hidden, {8, 3}),
            "\x1b[?2026h\x1b[1;1HABCDEFGH\x1b[2;2HJKLM\x1b[3;8HX\x1b[?2026l");
}

// Cells of characters given as Unicode, wide_tail (0) after each double-width one.
std::vector<ScreenCell> unicode_row(std::u32string_view characters, std::uint8_t attribute = 0x1B) {
  // Each char32_t becomes one cell. The caller writes the 0 tail cell after a double-width
  // character itself.
  std::vector<ScreenCell> cells;
  for (const char32_t c : characters) cells.push_back({c, attribute});
  return cells;
}

// The same change given as a run over its changed cells sends the same bytes as the whole frame.
void expect_partial_frame_sends_the_same(std::u32string_view before, std::u32string_view after,
                                         const std::string& whole, const char* name) {
  // A first-frame case has nothing shown before it, so there is no partial frame to compare.
  if (before.empty()) return;
  const ConsoleSize row{static_cast<int>(after.size()), 1};
  // first and last span every changed column. Starting first at `columns` and last at -1 lets the
  // first difference set both.
  int first = row.columns;
  int last = -1;
  for (int column = 0; column < row.columns; ++column) {
    if (before[static_cast<std::size_t>(column)] == after[static_cast<std::size_t>(column)]) continue;
    first = std::min(first, column);
    last = column;
  }
  TerminalRenderer renderer;
  std::string out;
  // The before image is drawn in full and its bytes discarded, so `out` then holds only the
  // partial frame.
  renderer.render_frame(unicode_row(before), row, row, hidden, out);
  out.clear();
  // The run covers columns first to last inclusive, hence the count last + 1 - first.
  renderer.render_runs(unicode_row(after), row, row, std::vector<CellRun>{{0, first, last + 1 - first}}, hidden, out);
  EXPECT_EQ(out, whole) << name;
}

// A double-width character is sent whole, once, for its two cells; drawing over either half
// redraws the other half as a space, and a character a row cannot hold whole is a space.
TEST(TerminalRenderer, DoubleWidthCharactersAreSentWhole) {
  using namespace std::string_literals;
  // Six columns, so a double-width character starting in column 5 cannot fit.
  constexpr ConsoleSize row{6, 1};
  struct Case {
    const char* name;
    std::u32string before;
    std::u32string after;
    std::string bytes;
  };
  // In "right half drawn over", x replaces the tail at column 2, so column 1 is sent as a space
  // before it. In "control character", ESC and 0x9B each become U+FFFD, while the printable "[1m"
  // between them goes out as is.
  for (const Case& c : std::vector<Case>{
           {"first frame", U""s, U"a\u65E5\0b\u672C\0"s, "\x1b[1;1H\x1b[0;96;44ma\xe6\x97\xa5" "b\xe6\x9c\xac"},
           {"right half drawn over", U"a\u65E5\0bcd"s, U"a\u65E5xbcd"s, "\x1b[1;2H x"},
           {"left half drawn over", U"a\u65E5\0bcd"s, U"ax\0bcd"s, "\x1b[1;2Hx "},
           {"change beside it", U"\u65E5\0...."s, U"\u65E5\0x..."s, "\x1b[1;3Hx"},
           {"cut by the row", U""s, U"abcde\u65E5"s, "\x1b[1;1H\x1b[0;96;44mabcde "},
           {"control character", U""s, U"a\x1b[1m\x9b"s, "\x1b[1;1H\x1b[0;96;44ma\xef\xbf\xbd[1m\xef\xbf\xbd"},
       }) {
    TerminalRenderer renderer;
    std::string out;
    // The before frame is drawn only when there is one; its bytes are cleared so the comparison
    // sees just the after frame.
    if (!c.before.empty()) renderer.render_frame(unicode_row(c.before), row, row, hidden, out);
    out.clear();
    renderer.render_frame(unicode_row(c.after), row, row, hidden, out);
    expect_partial_frame_sends_the_same(c.before, c.after, out, c.name);
    // body runs from the first cell move to the next "\x1b[?" sequence, leaving out the reset, the
    // clear, the cursor hiding and the wrapper.
    const std::size_t body = out.find("\x1b[1;");
    ASSERT_NE(body, std::string::npos) << c.name;
    const std::size_t end = out.find("\x1b[?", body);
    EXPECT_EQ(out.substr(body, end - body), c.bytes) << c.name;
  }
}

}  // namespace
}  // namespace vorn
