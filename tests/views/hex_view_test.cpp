/*
 * Runs the whole viewer headless on temporary files, typing key names, then checks the screen
 * text, the cell attributes, the beep count and the current file's record. The fixture writes a
 * file and starts with Enter to get from the Text view to the Hex view. view_row drops the
 * position bar's cell, so a view column k is screen column 1 + k in attribute_at. The tests cover
 * the row layout, empty and exact-line files, shifted rows, offsets past 4 GiB, mode changes,
 * UTF-16 and UTF-8 display, the value-distance jump, and files of edge sizes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "records/file_ring.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// The low 32 bits of an offset as 8 upper-case hexadecimal digits, as rows show them at 80 columns.
std::string testing_hex8(std::uint64_t value) {
  // Eight digits and the terminating zero; the cast to unsigned drops the high bits, so an offset
  // such as 0x13FFFFFF0 prints as 3FFFFFF0.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

// A row without the position bar's cell in column 0 (one UTF-8 character of 3 bytes).
std::string view_row(const HeadlessRun& run, int row) {
  // at() throws on a missing row; a row of three bytes or fewer is only the bar's cell, and that
  // gives an empty string.
  const std::string& text = run.rows.at(static_cast<std::size_t>(row));
  return text.size() > 3 ? text.substr(3) : std::string{};
}

// The attribute of the cell at `column` of `row`, as its two hex digits.
std::string attribute_at(const HeadlessRun& run, int row, int column) {
  // The attribute rows hold two hex digits per cell, so cell c starts at character 2c.
  return run.attributes.at(static_cast<std::size_t>(row)).substr(static_cast<std::size_t>(2 * column), 2);
}

// A row without bytes still has its separators.
const std::string separators_only = std::string(13, ' ') + "-" + std::string(11, ' ') + "-" + std::string(11, ' ') + "-";

// Fixture that owns a temporary directory for the test's lifetime; every hex() call writes to the
// same name "file".
class HexViewTest : public ::testing::Test {
 protected:
  // Opens `bytes` and switches to the Hex view (new files open as Text).
  HeadlessRun hex(std::string_view bytes, std::string_view keys = "", ConsoleSize size = {80, 25}) {
    const std::string file = dir.write("file", bytes);
    // Keys are typed after "Enter "; with no keys the key string ends in a space.
    return run_headless({file}, "Enter " + std::string(keys), size);
  }
  testing::TempDir dir;
};

// The hex digits start at view column 13, after "  00000000:  ". 16 bytes take 47 characters, so
// the characters start at 62. View column 16 is the second byte's first digit and 24 is the first
// "-". The third row's four bytes leave blank groups, but the separators remain and the characters
// stay at column 62.
TEST_F(HexViewTest, APageShowsOffsetsHexAndCharacters) {
  const HeadlessRun run = hex("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(view_row(run, 1), "  00000000:  41 42 43 44-45 46 47 48-49 4A 4B 4C-4D 4E 4F 50  ABCDEFGHIJKLMNOP");
  EXPECT_EQ(view_row(run, 2), "  00000010:  51 52 53 54-55 56 57 58-59 5A 30 31-32 33 34 35  QRSTUVWXYZ012345");
  EXPECT_EQ(view_row(run, 3), "  00000020:  36 37 38 39-" + std::string(11, ' ') + "-" + std::string(11, ' ') + "-" +
                                  std::string(13, ' ') + "6789");
  EXPECT_EQ(view_row(run, 4), "");
  EXPECT_EQ(attribute_at(run, 1, 1 + 13), "71") << "cursor on the first byte";
  EXPECT_EQ(attribute_at(run, 1, 1 + 62), "71") << "and on its character";
  EXPECT_EQ(attribute_at(run, 1, 1 + 16), "1B");
  EXPECT_EQ(attribute_at(run, 1, 1 + 24), "1B") << "separators in the normal colour";
}

// Every key here tries to move in a file of size 0; the cursor must stay at 0 and its cell is
// still drawn in the first hex column.
TEST_F(HexViewTest, AnEmptyFileShowsOneRowWithTheCursorCell) {
  const HeadlessRun run = hex("", "Right Down PgDn Ctrl-End");
  EXPECT_EQ(view_row(run, 1), "  00000000:" + separators_only);
  EXPECT_EQ(attribute_at(run, 1, 1 + 13), "71");
  EXPECT_EQ(view_row(run, 2), "");
  EXPECT_EQ(current_file().cursor_offset, 0u);
  EXPECT_GE(run.beeps, 1) << "Right cannot move";
}

// Down goes to 16, End to 31, and Right to 32, the file size; the row at 0x20 then has no bytes
// but shows the cursor cell.
TEST_F(HexViewTest, TheCursorMayStandOnePastTheLastByte) {
  const HeadlessRun run = hex(std::string(32, 'x'), "Down End Right");
  EXPECT_EQ(current_file().cursor_offset, 32u);
  EXPECT_EQ(view_row(run, 3), "  00000020:" + separators_only);
  EXPECT_EQ(attribute_at(run, 3, 1 + 13), "71");
}

// Each Ctrl-Right moves both the top and the cursor by one, so three of them give top 3 and rows
// at 3 and 0x13. Right then takes the cursor to 4. The first Home only realigns the top to 0 and
// keeps the cursor at 4; the second Home goes to the line start, 0.
TEST_F(HexViewTest, ShiftedRowsAndHome) {
  const std::string bytes(100, 'x');
  HeadlessRun run = hex(bytes, "Ctrl-Right Ctrl-Right Ctrl-Right");
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  00000003:");
  EXPECT_EQ(view_row(run, 2).substr(0, 11), "  00000013:");
  run = hex(bytes, "Ctrl-Right Ctrl-Right Ctrl-Right Right Home");
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  00000000:");
  EXPECT_EQ(current_file().cursor_offset, 4u);
  run = hex(bytes, "Ctrl-Right Ctrl-Right Ctrl-Right Right Home Home");
  EXPECT_EQ(current_file().cursor_offset, 0u);
}

// A 5 GiB sparse file: Ctrl-End puts the cursor on byte 0x13FFFFFFF, and its row starts at
// 0x13FFFFFF0. At 80 columns the row shows only the low eight digits; at 89 columns it shows the
// high part, a backquote, and the low part.
TEST_F(HexViewTest, BigFilesShowThe64BitFormOnWideScreensOnly) {
  const std::string file = dir.sparse("big", 5ull << 30);
  HeadlessRun run = run_headless({file}, "Enter Ctrl-End", {80, 25});
  EXPECT_EQ(view_row(run, 23).substr(0, 11), "  3FFFFFF0:") << "8 digits at 80 columns";
  run = run_headless({file}, "Enter Ctrl-End", {89, 25});
  EXPECT_EQ(view_row(run, 23).substr(0, 20), "  00000001`3FFFFFF0:");
  // current_file() reports the record left by the latest run.
  EXPECT_EQ(current_file().cursor_offset, (5ull << 30) - 1);
}

// After the first Enter, PgDn moves the cursor a page of 23 rows (16 * 23 bytes) and Right adds
// one; the three later Enters change the mode and must keep that offset.
TEST_F(HexViewTest, PassingThroughWithEnterKeepsThePosition) {
  const std::string file = dir.write("file", std::string(1000, 'x'));
  run_headless({file}, "Enter PgDn Right Enter Enter Enter");
  EXPECT_EQ(current_file().mode, 2u);
  EXPECT_EQ(current_file().cursor_offset, 16u * 23 + 1);
}

// The text begins with a byte-order mark, written low byte first. At 120 columns each unit shows
// as four digits, 16 units (32 bytes) a row, so row 2 starts at 0x20.
TEST_F(HexViewTest, Utf16ShowsSixteenUnitsARowOnWideScreens) {
  std::u16string text = u"\xFEFFHello, wide world of UTF-16 text";
  std::string bytes;
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  const HeadlessRun run = hex(bytes, "", {120, 25});
  EXPECT_EQ(view_row(run, 1).substr(0, 38), "  00000000:  FEFF 0048 0065 006C-006C ");
  EXPECT_EQ(view_row(run, 2).substr(0, 11), "  00000020:");
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// The file starts with the bytes 10 00 00 00. Shift-F11 offers values read at the cursor, and
// Enter jumps that many bytes ahead. The first and second choices both read 0x10. The last choice
// reads a value too far ahead, so the cursor stays at 0 and a message is shown.
TEST(HexValueDistances, TheChosenValueMovesTheCursorForward) {
  testing::TempDir dir;
  const std::string file = dir.write("file", std::string("\x10\x00\x00\x00", 4) + std::string(100, 'x'));
  testing::run_headless({file}, "Enter Shift-F11 Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x10u);

  testing::run_headless({file}, "Enter Shift-F11 Down Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x10u) << "the 16-bit little-endian value";

  const testing::HeadlessRun run = testing::run_headless({file}, "Enter Shift-F11 End Enter");
  EXPECT_EQ(current_file().cursor_offset, 0u);
  bool refused = false;
  // The message can stand on any row, so every row is searched.
  for (const std::string& row : run.rows) refused = refused || row.find("Jump out of file") != std::string::npos;
  EXPECT_TRUE(refused) << "0x10000000 bytes ahead is past the end";
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// For each size, Ctrl-End must land on the last byte, or on 0 when the file is empty. Moving on
// past the end must keep the cursor at or below the size, must beep, and must leave a top that is
// a multiple of 16 and shown as its low 32 bits. Going back home must reset both offsets to 0.
TEST(HexViewEdges, FilesOfEdgeSizesKeepTheCursorInsideAndTheRowsRight) {
  testing::TempDir dir;
  const std::uint64_t sizes[] = {0, 1, 15, 16, 17, 262'144, 262'145, (5ull << 30) + 3};
  for (const std::uint64_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string file = dir.sparse(std::to_string(size), size);
    // size - 1 would wrap for an empty file, so 0 is taken instead.
    const std::uint64_t last = size == 0 ? 0 : size - 1;
    testing::run_headless({file}, "Enter Ctrl-End");
    EXPECT_EQ(current_file().cursor_offset, last);
    const testing::HeadlessRun end = testing::run_headless({file}, "Enter Ctrl-End End Right Right Down PgDn");
    EXPECT_LE(current_file().cursor_offset, size);
    EXPECT_GE(end.beeps, 1) << "Right past the end beeps";
    const std::uint64_t top = current_file().top_offset;
    EXPECT_EQ(top % 16, 0u);
    // Skips the bar's 3 bytes and takes "  " plus eight digits and the colon: 11 characters.
    const std::string first_row = end.rows.at(1).substr(3, 11);
    EXPECT_EQ(first_row, std::string("  ") + testing_hex8(top) + ":");

    testing::run_headless({file}, "Enter Ctrl-End PgUp PgUp Home Ctrl-Home Up Left");
    EXPECT_EQ(current_file().cursor_offset, 0u);
    EXPECT_EQ(current_file().top_offset, 0u);
  }
}

// UTF-8: each character at its first byte, the cells of its later bytes as "·", a wide
// character without room for its second cell as "…", broken bytes as U+FFFD.
TEST_F(HexViewTest, Utf8CharactersStandAtTheirFirstBytes) {
  // The bytes hold, in order: a 1-byte, a 2-byte, a 3-byte and a 4-byte character, an invalid
  // byte, four letters, a 3-byte wide character starting at offset 15 (the row's last cell), a
  // letter, and a 2-byte combining mark.
  const std::string bytes = "A\xD1\x8F\xE6\x97\xA5\xF0\x9F\x98\x80\xFF" "abcd\xE6\x97\xA5" "e\xCC\x81";
  // Alt-F8 Down Enter chooses UTF-8 before the checks; the wide character at offset 15 shows as
  // "…", and row 2 begins with its two later bytes as "·".
  const HeadlessRun run = hex(bytes, "Alt-F8 Down Enter");
  EXPECT_EQ(view_row(run, 1), "  00000000:  41 D1 8F E6-97 A5 F0 9F-98 80 FF 61-62 63 64 E6  A\u044F\u00B7\u65E5\u00B7\U0001F600\u00B7\u00B7\uFFFDabcd\u2026");
  EXPECT_EQ(view_row(run, 2).substr(62), "\u00B7\u00B7e\u25CC\u00B7") << "the row starts inside the character above";
  EXPECT_EQ(attribute_at(run, 1, 1 + 62), "71") << "the cursor's byte";
  // View column 62 is offset 0, so 64 is offset 2, the second byte of the 2-byte character. 65
  // starts the 3-byte character, and 72 is offset 10, the invalid byte.
  EXPECT_EQ(attribute_at(run, 1, 1 + 64), "18") << "a later byte is quiet";
  EXPECT_EQ(attribute_at(run, 1, 1 + 65), "1B");
  EXPECT_EQ(attribute_at(run, 1, 1 + 72), "1C") << "a broken byte";
  const HeadlessRun moved = hex(bytes, "Alt-F8 Down Enter Right Right");
  EXPECT_EQ(attribute_at(moved, 1, 1 + 64), "71") << "the cursor shows on a later byte too";
}

// A character that the end of the buffer window cuts (not the end of the file) still shows
// whole on the page's last row: its later bytes are read past the window.
TEST_F(HexViewTest, AUtf8CharacterAcrossTheWindowsEndShowsWhole) {
  // 1 MiB of "a"; after going to 0x80000 the record gives the buffer window's end and the page
  // size.
  std::string bytes(std::size_t{1} << 20, 'a');
  const std::string file = dir.write("big", bytes);
  const std::string utf8_hex = "Enter Alt-F8 Down Enter F5 \"80000\" Enter";
  testing::run_headless({file}, utf8_hex);
  const std::uint64_t window_end = current_file().buffer_end;
  const std::uint64_t page = current_file().page_end - current_file().top_offset;
  // Rows on the page, at 16 bytes a row.
  const auto rows = static_cast<int>(page / 16);
  // The go-to puts its target half a page (8 bytes a row) below the top: this page ends
  // where the window does.
  const std::string to_window_end = " F5 \"" + testing_hex8(window_end - page + 8 * static_cast<std::uint64_t>(rows)) + "\" Enter";
  // The 3-byte character starts two bytes before the window's end, so its third byte lies just
  // past the window.
  bytes.replace(window_end - 2, 3, "\xE2\x82\xAC");  // "€", its last byte past the window
  dir.write("big", bytes);

  // The file is reopened with the changed bytes and the same go-to as before, then the second
  // go-to puts the page's end on the window's end.
  const HeadlessRun run = testing::run_headless({file}, utf8_hex + to_window_end);
  ASSERT_EQ(current_file().buffer_end, window_end) << "the window stayed";
  ASSERT_EQ(current_file().page_end, window_end);
  // The last row starts 16 bytes before the window's end: its last two hex cells are the first two
  // bytes of the character, and the character column shows it whole, followed by "·".
  EXPECT_EQ(view_row(run, rows), "  " + testing_hex8(window_end - 16) +
                                     ":  61 61 61 61-61 61 61 61-61 61 61 61-61 61 E2 82  aaaaaaaaaaaaaa\u20AC\u00B7");
}

}  // namespace
}  // namespace vorn
