/*
 * Checks the header windows that F8 opens on a DOS program, on a plain text file and on PE images.
 * Each test drives a headless run with a key string, then reads back the screen rows, the beep
 * count and the current file's cursor offset. `boxed_line` pulls one framed row out of a screen.
 * `program_with_overlay` and the PE layouts supply the bytes, which each run writes to
 * `program.exe` in a temporary directory. The cursor checks read `current_file()` after the latest
 * run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "headless_run.h"
#include "records/file_ring.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::build_mz;
using testing::build_pe;
using testing::HeadlessRun;
using testing::MzLayout;
using testing::PeLayout;
using testing::run_headless;
using testing::screen_shows;
using testing::typical_pe;

// The text between the frame's vertical bars of the row that contains `text`.
std::string boxed_line(const HeadlessRun& run, std::string_view text) {
  // Only the first row that holds `text` and also has two bars counts. A matching row without a
  // second bar is skipped, and no match at all gives an empty string.
  for (const std::string& row : run.rows) {
    if (row.find(text) == std::string::npos) continue;
    // The double vertical bar is three bytes in UTF-8, so the search and the substring step past
    // it by `bar.size()`, not by one.
    const std::string bar = "\u2551";
    const std::size_t first = row.find(bar);
    const std::size_t last = row.find(bar, first + bar.size());
    // The leading and trailing spaces inside the frame are kept, so the expected lines in the
    // tests must match the view's column widths exactly.
    if (first != std::string::npos && last != std::string::npos) return row.substr(first + bar.size(), last - first - bar.size());
  }
  return {};
}

// A DOS program with an overlay image after it, its entry point past 1 MiB.
std::vector<std::uint8_t> program_with_overlay() {
  MzLayout first;
  // 0x230 bytes make two pages with 0x30 bytes on the last one (512 + 0x30). The view shows these
  // as 0002 and 0030, and the overlay appended later begins at 0x230.
  first.image_size = 0x230;
  // CS:IP FFFF:0010 gives 0xFFFF0 + 0x10 = 0x100000 past the load module, and the 8-paragraph
  // header adds 0x80. That makes the 00100080 the view shows, which wraps to 0x80 in 20 bits.
  first.cs = 0xFFFF;
  first.ip = 0x10;
  first.ss = 0x12;
  first.sp = 0x200;
  first.relocations = {{0x10, 0x0001}};
  MzLayout overlay;
  overlay.image_size = 0x100;
  overlay.overlay_number = 1;
  std::vector<std::uint8_t> file = build_mz(first);
  const std::vector<std::uint8_t> second = build_mz(overlay);
  // The first image's end becomes the offset of the second header, which F2 and F12 reach.
  file.insert(file.end(), second.begin(), second.end());
  return file;
}

class HeaderViewTest : public ::testing::Test {
 protected:
  HeadlessRun run(const std::vector<std::uint8_t>& bytes, std::string_view keys) {
    // Every key string gets a leading Enter, so the keys in each case act only after it.
    return run_headless({dir.write("program.exe", bytes)}, "Enter " + std::string(keys));
  }
  testing::TempDir dir;
};

TEST_F(HeaderViewTest, TheMzViewOfADosProgram) {
  const HeadlessRun shown = run(program_with_overlay(), "F8");
  EXPECT_TRUE(screen_shows(shown, "\u2550 at 00000000 \u2550"));
  const std::vector<std::string> lines = {
      " Signature                           5A4D ", " Bytes on last page                  0030 ",
      " Pages in file                       0002 ", " Relocations count                   0001 ",
      " Paragraphs in header                0008 ", " SS:SP setting                  0012:0200 ",
      " CS:IP setting                  FFFF:0010 ", " Relocations table address           0040 ",
      " Overlay number                      0000 ", " Overlay length                  00000100 ",
      " Entry point                     00100080 "};
  // Characters 1 to 20 of each expected line hold the label alone and pick the row. The whole
  // boxed text is then compared, so values and padding both count.
  for (const std::string& line : lines) EXPECT_EQ(boxed_line(shown, line.substr(1, 20)), line);
  EXPECT_FALSE(screen_shows(shown, "NewExe offset")) << "no new-exe offset in a plain DOS program";
}

TEST_F(HeaderViewTest, MzViewKeys) {
  struct Case {
    const char* keys;
    std::uint64_t cursor;
  };
  // F12 F4 gives 0x2B0, which is 0x80 past the overlay's header at 0x230. That is the same
  // distance as the first load module from offset 0.
  const std::vector<Case> cases = {
      {"F8 F5", 0x80},       // the entry at 1 MiB and beyond wraps to its low 20 bits
      {"F8 F4", 0x80},       // the load module
      {"F8 F2", 0x230},      // past the image: the overlay
      {"F8 F12 F10", 0x230}, // the next element's header
      {"F8 F12 F11 F10", 0}, // and back
      {"F8 F12 F4", 0x2B0},
      {"Right F8 Esc", 1},   // Esc leaves the cursor where it was
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Only the cursor this run leaves in `current_file()` is checked, not its screen.
    run(program_with_overlay(), c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor);
  }
  const HeadlessRun second = run(program_with_overlay(), "F8 F12");
  EXPECT_TRUE(screen_shows(second, "\u2550 at 00000230 \u2550")) << "the overlay's header, titled with its offset";
  EXPECT_EQ(boxed_line(second, "Overlay number"), " Overlay number                      0001 ");
}

TEST_F(HeaderViewTest, APlainFileShowsItsFirstBytesAsAnMzHeader) {
  const std::string text = "Hello, this is text that is no program at all, but long enough for a header.";
  const HeadlessRun shown = run_headless({dir.write("text.txt", text)}, "Enter F8 F6 F8 F11");
  // 6548 is the text's first two bytes, 'H' (0x48) and 'e' (0x65), read as a little-endian word.
  EXPECT_EQ(boxed_line(shown, "Signature"), " Signature                           6548 ");
  EXPECT_FALSE(screen_shows(shown, "NewExe offset"));
  EXPECT_GE(shown.beeps, 1) << "F6, F8 and F11 are not available";
  EXPECT_TRUE(screen_shows(shown, "\u2550 at 00000000 \u2550")) << "still open";
}

TEST_F(HeaderViewTest, ThePeViewAndItsKeys) {
  PeLayout layout = typical_pe();
  // A file size of 0xC34 leaves 0x234 bytes past 0xA00, where the last section's raw data ends, so
  // Alt-F2 has a place to move the cursor to.
  layout.file_size = 0xC34;
  const std::vector<std::uint8_t> bytes = build_pe(layout);
  const HeadlessRun shown = run(bytes, "F8");
  EXPECT_EQ(boxed_line(shown, "Count of sections"),
            " Count of sections              4 \u2502 Machine                Intel386 ");
  EXPECT_EQ(boxed_line(shown, "Entry point"), " Entry point             00001000 \u2502 Size of code           00001000 ");
  struct Case {
    const char* keys;
    std::uint64_t cursor;
  };
  // F8 inside the PE view switches to the MZ view, and F8 there switches back. F10 in the MZ view
  // lands on offset 0.
  const std::vector<Case> cases = {
      {"F8 F5", 0x400}, {"F8 F4", 0x80}, {"F8 Alt-F2", 0xA00}, {"F8 Esc", 0},
      {"F8 F8 F10", 0},     // F8 opens the MZ view
      {"F8 F8 F8 F5", 0x400},  // and F8 there comes back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    run(bytes, c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor);
  }
  EXPECT_TRUE(screen_shows(run(bytes, "F8 F8"), "Signature")) << "the MZ view of the stub";
  EXPECT_TRUE(screen_shows(run(bytes, "F8 F8 Esc F8"), "Signature")) << "F8 remembers the view last switched to";
  // Enter alone decodes the stub as 16-bit code. After F8 Esc has shown the PE header, the next
  // check expects 32-bit decoding for the file.
  EXPECT_NE(run(bytes, "Enter").rows[0].find("a16 PE"), std::string::npos) << "the DOS stub is DOS code";
  EXPECT_NE(run(bytes, "Enter F8 Esc").rows[0].find("a32 PE"), std::string::npos)
      << "once the PE header was shown, the whole file counts as PE";
}

TEST_F(HeaderViewTest, PeViewOfOddHeaders) {
  PeLayout layout = typical_pe();
  layout.machine = 0x1234;
  layout.entry_point = 0x4010;  // in .bss: no file offset
  const HeadlessRun shown = run_headless({dir.write("odd.exe", build_pe(layout))}, "x Enter F8 F5");
  EXPECT_EQ(boxed_line(shown, "Count of sections"),
            " Count of sections              4 \u2502 Machine                     ??? ");
  EXPECT_EQ(boxed_line(shown, "Entry point"), " Entry point             00004010 \u2502 Size of code           00001000 ")
      << "the entry point as stored, an RVA";
  EXPECT_GE(shown.beeps, 1) << "F5 is not available";
  EXPECT_EQ(current_file().cursor_offset, 0u);
}

TEST_F(HeaderViewTest, TheSectionTable) {
  PeLayout layout = typical_pe();
  // The 0x80 alignment rounds each virtual size to 0x80. So .rdata's 0x100 stays 0x100, and
  // Ctrl-Enter on it lands on 0x600 + 0xFF = 0x6FF.
  layout.section_alignment = 0x80;  // .rdata maps only its 0x100 bytes of virtual size
  layout.sections[2].name = "LongName";
  layout.sections[2].characteristics = 0xC0300040;
  const std::vector<std::uint8_t> bytes = build_pe(layout);
  const HeadlessRun shown = run(bytes, "F8 F6");
  EXPECT_TRUE(screen_shows(shown, "\u2550Number  Name   VirtSize   RVA    PhysSize  Offset    Flag\u2550"));
  // The title reports the cursor outside the sections because the run starts at offset 0, inside
  // the DOS stub.
  EXPECT_TRUE(screen_shows(shown, "\u2550 Cursor's out of sections \u2550")) << "the cursor is in the DOS stub";
  EXPECT_EQ(boxed_line(shown, "    1 .text"), "     1 .text    00000180 00001000 00000200 00000400 60000020 ");
  EXPECT_EQ(boxed_line(shown, "    3 Long"), "     3 LongName 00000080 00003000 00000200 00000800 C0300040 ");
  EXPECT_EQ(boxed_line(shown, "    4 .bss"), "     4 .bss     00000400 00004000 00000000 00000000 C0000080 ");

  // Offset 0x650 lies in .rdata's raw data (0x600 to 0x7FF), so the table's title changes.
  const HeadlessRun inside = run(bytes, "F5 \"650\" Enter F8 F6");
  EXPECT_FALSE(screen_shows(inside, "Cursor's out of sections"));

  struct Case {
    const char* keys;
    std::uint64_t cursor;
  };
  // Down moves from .text to .rdata, whose raw data starts at 0x600. End picks .bss, the last row,
  // whose raw size is 0.
  const std::vector<Case> cases = {
      {"F8 F6 Down Enter", 0x600},
      {"F8 F6 Down Ctrl-Enter", 0x6FF},  // the last byte of the aligned virtual size
      {"F8 F6 End Enter Esc Esc", 0},    // .bss cannot be entered; Esc twice leaves
      {"F8 F6 Esc F5", 0x400},           // Esc returns to the PE view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    run(bytes, c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor);
  }
}

TEST_F(HeaderViewTest, SectionFlags) {
  PeLayout layout = typical_pe();
  layout.sections[1].characteristics = 0xC0300040;
  // With all 32 bits set, the right column lists more flags than the left. Its extra rows leave
  // the left cell blank, which the Dsect check relies on.
  layout.sections[2].characteristics = 0xFFFFFFFF;
  const std::vector<std::uint8_t> bytes = build_pe(layout);
  HeadlessRun shown = run(bytes, "F8 F6 F2");
  EXPECT_TRUE(screen_shows(shown, " 40000000:Readable         \u2502 00000020:Code "));
  EXPECT_TRUE(screen_shows(shown, " 20000000:Executable       \u2502 "));
  shown = run(bytes, "F8 F6 Down F2");
  EXPECT_TRUE(screen_shows(shown, " 80000000:Writeable        \u2502 00000040:Initialized "));
  EXPECT_TRUE(screen_shows(shown, " 40000000:Readable         \u2502 "));
  EXPECT_TRUE(screen_shows(shown, " 00300000:Align 4 bytes    \u2502 "));
  shown = run(bytes, "F8 F6 Down Down F2");
  EXPECT_TRUE(screen_shows(shown, " 00F00000:unused           \u2502 00000080:Uninitialized "));
  EXPECT_TRUE(screen_shows(shown, " 00010000:Sysheap          \u2502 00000008:No pad "));
  EXPECT_TRUE(screen_shows(shown, "\u2551                           \u2502 00000001:Dsect ")) << "the right column is longer";
}

TEST_F(HeaderViewTest, AnImageWithoutSections) {
  PeLayout layout = typical_pe();
  layout.sections.clear();
  layout.file_size = 0x1000;
  // With no sections the table shows only its heading. Enter and F2 have no row to act on, so the
  // run beeps and the cursor stays at 0.
  const HeadlessRun shown = run(build_pe(layout), "F8 F6 Enter F2");
  EXPECT_TRUE(screen_shows(shown, "Number  Name"));
  EXPECT_GE(shown.beeps, 1) << "F2 is not available";
  EXPECT_EQ(current_file().cursor_offset, 0u);
}

}  // namespace
}  // namespace vorn
