/*
 * Tests the strings listing: a scan finds runs of string characters as single-byte (kind 1),
 * UTF-16 at even offsets (kind 2) or UTF-16 at odd offsets (kind 4) strings, and a window lists
 * them. scan_file drives scan_strings in a session of its own and reads the shared
 * strings_listing_state back as (offset, kind, text) tuples. The headless runs check the window's
 * header, colours, minimum length, filter patterns, block limits, abort, code pages and UTF-8
 * text. Other tests feed StringScanner bytes directly, piece by piece, to check limits and that
 * piece borders change nothing.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/windows.h"
#include "views/code_pages.h"
#include "views/strings_listing.h"
#include "views/strings_scan.h"
#include "headless_run.h"
#include "temp_files.h"
#include "viewer_session.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

using Found = std::tuple<std::uint64_t, int, std::string>;

// Each byte followed by a zero, which is little-endian UTF-16 for ASCII text only.
std::string utf16(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// Walks the listing's index list in order and reads each string from the store by index.
std::vector<Found> found_strings() {
  std::vector<Found> found;
  for (std::uint32_t index : strings_listing_state.all) {
    const FoundString& s = strings_listing_state.store[index];
    found.emplace_back(s.offset, s.kind, std::string(s.text_view()));
  }
  return found;
}

std::string screen(const HeadlessRun& run) {
  std::string text;
  for (const std::string& row : run.rows) text += row + "\n";
  return text;
}

// Scans a file the way the listing does, in a session of its own.
std::vector<Found> scan_file(const std::string& path, int min_length = 4) {
  // The listing and code-page state is reset before each scan, so a previous test's strings or
  // table do not carry over; min_length must be set before scan_strings.
  testing::ViewerSession session({80, 25}, path);
  reset_strings_listing();
  reset_code_pages();
  strings_listing_state.min_length = min_length;
  scan_strings(0);
  return found_strings();
}

class StringsTest : public ::testing::Test {
 protected:
  // strings_listing_state outlives each test, so it is cleared when the fixture goes.
  ~StringsTest() override { reset_strings_listing(); }
  testing::TempDir dir;
};

TEST_F(StringsTest, KnownAnsiAndUtf16StringsExactly) {
  // Layout: "Hello World" fills 0x01-0x0B, UTF-16 "Wide text" fills 0x10-0x21, and UTF-16 "Odd
  // one" starts at 0x25. The trailing "ABC" has three characters, below the minimum of 4, and no
  // zero follows it.
  std::string bytes = "\x01Hello World\x01";      // 0x00: ANSI at 1
  bytes += std::string(3, '\x01');                 // 0x0D
  bytes += utf16("Wide text");                     // 0x10: UTF-16 at an even offset
  bytes += std::string("\x01\x01\x01", 3);         // 0x22
  bytes += utf16("Odd one") + std::string(1, '\x01');  // 0x25: UTF-16 at an odd offset
  bytes += "ABC";                                  // too short at the end of the file
  EXPECT_EQ(scan_file(dir.write("f", bytes)),
            (std::vector<Found>{{0x01, 1, "Hello World"}, {0x10, 2, "Wide text"}, {0x25, 4, "Odd one"}}));
}

// "ABC" followed by a zero reaches the minimum of 4 counted characters, but the stored text stays
// "ABC". The end of the file does not count the same way, and "^" splits the run into "AB" and
// "CD", both too short.
TEST_F(StringsTest, AZeroAfterTheRunCountsAsACharacter) {
  EXPECT_EQ(scan_file(dir.write("zero", std::string("\x01" "ABC\0\x01", 6))), (std::vector<Found>{{1, 1, "ABC"}}));
  EXPECT_EQ(scan_file(dir.write("other", "\x01" "ABC\x01")), std::vector<Found>{});
  EXPECT_EQ(scan_file(dir.write("end", "\x01" "ABC")), std::vector<Found>{}) << "the end of the file is no zero";
  EXPECT_EQ(scan_file(dir.write("caret", "\x01" "AB^CD\x01")), std::vector<Found>{}) << "'^' is no string character";
}

// The run starts at 3 and crosses a piece border but is stored once, with its full length and its
// text cut to 1,024. 200,000 letters plus the closing zero give 200,001.
TEST_F(StringsTest, ARunAcrossPiecesIsListedOnceFromItsStart) {
  const std::string letters(70'000, 'q');
  const std::vector<Found> found = scan_file(dir.write("long", "\x01\x01\x01" + letters + "\x01"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(std::get<0>(found[0]), 3u);
  EXPECT_EQ(std::get<2>(found[0]), std::string(1024, 'q')) << "the text is cut to 1,024 characters";
  EXPECT_EQ(strings_listing_state.store[0].length, 70'000);
  const std::vector<Found> longer = scan_file(dir.write("longer", std::string(200'000, 'r') + std::string("\0", 1)));
  ASSERT_EQ(longer.size(), 1u) << "a run over three pieces stays one string";
  EXPECT_EQ(strings_listing_state.store[0].length, 200'001);
}

// 65,531 filler bytes put "tail" at 65,531-65,534, and its ending byte at 65,535 is the first
// piece's last byte; "next" starts the second piece.
TEST_F(StringsTest, AStringEndingAtAPieceBorderIsStoredOnce) {
  std::string bytes(65'536 - 5, '\x01');
  bytes += "tail" + std::string("\x01");  // the run ends with the first piece's last byte
  bytes += "next\x01";
  EXPECT_EQ(scan_file(dir.write("border", bytes)),
            (std::vector<Found>{{65'531, 1, "tail"}, {65'536, 1, "next"}}));
}

// Drives the scanner directly with only "a" as a member. Each piece holds 13,000 strings of 65,000
// bytes, and it is fed until scan_piece returns false. The 100,000,000 offset bound stops the loop
// if it never does.
TEST_F(StringsTest, EngineTooManyStringsKeepsWhatWasFound) {
  StringStore store;
  std::array<bool, 256> members{};
  members['a'] = true;
  StringScanner scanner(store, string_kind::ansi, 4, members, nullptr, 1);
  std::string piece;
  for (int i = 0; i < 13'000; ++i) piece += "aaaa.";
  std::vector<std::uint8_t> bytes(piece.begin(), piece.end());
  bool going = true;
  std::uint64_t offset = 0;
  while (going && offset < 100'000'000) {
    going = scanner.scan_piece(bytes, offset);
    offset += bytes.size();
  }
  EXPECT_FALSE(going);
  EXPECT_EQ(store.size(), max_strings);
  EXPECT_EQ(store[max_strings - 1].text_view(), "aaaa");
}

// 1,000,010 strings of "abcd" overflow the store: Alt-F6 shows the message, and after Enter the
// list still shows what was found.
TEST_F(StringsTest, TooManyStringsIsReported) {
  std::string bytes;
  bytes.reserve(5 * 1'000'010);
  for (int i = 0; i < 1'000'010; ++i) bytes += "abcd\x01";
  const std::string file = dir.write("many", bytes);
  EXPECT_NE(screen(run_headless({file}, "Alt-F6")).find("Too many strings"), std::string::npos);
  const HeadlessRun listed = run_headless({file}, "Alt-F6 Enter");
  EXPECT_NE(screen(listed).find(" 999999 [A01 minlen=4] "), std::string::npos) << "what was found is kept";
}

// The header shows the count, the enabled kinds and the minimum length; F2 adds each string's
// offset. The "*" and F6 keys change which kinds are shown, and the count follows: only ANSI
// leaves "Hello World", and without ANSI 1 remains, "Wide text".
TEST_F(StringsTest, TheListShowsKindsCountAndOffsets) {
  const std::string file = dir.write("f", "\x01Hello World\x01\x01\x01\x01" + utf16("Wide text") + "\x01");
  HeadlessRun run = run_headless({file}, "Alt-F6");
  std::string text = screen(run);
  EXPECT_NE(text.find(" 2 [A01 minlen=4] "), std::string::npos) << text;
  EXPECT_NE(text.find("Hello World"), std::string::npos);
  EXPECT_NE(text.find("Wide text"), std::string::npos);
  run = run_headless({file}, "Alt-F6 F2");
  EXPECT_NE(screen(run).find(" 00000001 Hello World"), std::string::npos) << screen(run);
  EXPECT_NE(screen(run).find(" 00000010 Wide text"), std::string::npos);
  run = run_headless({file}, "Alt-F6 *");
  EXPECT_NE(screen(run).find(" 1 [A-- minlen=4] "), std::string::npos);
  EXPECT_EQ(screen(run).find("Wide text"), std::string::npos);
  run = run_headless({file}, "Alt-F6 * F6 * F6");
  EXPECT_NE(screen(run).find(" 1 [-01 minlen=4] "), std::string::npos) << "7, 1, 2, 4, 6";
  run = run_headless({file}, "Alt-F6 * F6 * F6 *");
  EXPECT_NE(screen(run).find(" 2 [A01 minlen=4] "), std::string::npos);
}

// Finds the rows of both strings, then compares cell 10's attribute (two digits per cell). The
// first row is selected and takes the selection colour; the UTF-16 row takes a kind's colour. The
// last check makes sure the two colours differ, so the test can tell them apart.
TEST_F(StringsTest, KindColoursAndTheSelection) {
  const std::string file = dir.write("f", "\x01Hello World\x01\x01\x01\x01" + utf16("Wide text") + "\x01");
  const HeadlessRun run = run_headless({file}, "Alt-F6");
  int hello_row = -1;
  int wide_row = -1;
  for (int row = 0; row < 25; ++row) {
    if (run.rows.at(static_cast<std::size_t>(row)).find("Hello World") != std::string::npos) hello_row = row;
    if (run.rows.at(static_cast<std::size_t>(row)).find("Wide text") != std::string::npos) wide_row = row;
  }
  ASSERT_GE(hello_row, 0);
  ASSERT_GE(wide_row, 0);
  const std::size_t column = 2 * 10;
  auto hex = [](std::uint8_t colour) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", colour);
    return std::string(text);
  };
  EXPECT_EQ(run.attributes.at(static_cast<std::size_t>(hello_row)).substr(column, 2),
            hex(palette_colour(palette_index::list_selected)));
  EXPECT_EQ(run.attributes.at(static_cast<std::size_t>(wide_row)).substr(column, 2),
            hex(palette_colour(palette_index::strings_first + 1)));
  EXPECT_NE(palette_colour(palette_index::strings_first + 1), palette_colour(palette_index::list_selected));
}

// "-" below 4 beeps. "+" to 5 keeps "Hello" (5) and drops "abcd" (4) from the stored strings
// without a rescan. 1,020 presses of "+" reach exactly 1,024 without a beep, and one more beeps
// and stays at 1,024.
TEST_F(StringsTest, MinimumLengthLimits) {
  const std::string file = dir.write("f", "\x01Hello\x01" + std::string("abcd\x01"));
  HeadlessRun run = run_headless({file}, "Alt-F6 -");
  EXPECT_EQ(run.beeps, 1);
  EXPECT_NE(screen(run).find(" 2 [A01 minlen=4] "), std::string::npos);
  run = run_headless({file}, "Alt-F6 +");
  EXPECT_NE(screen(run).find(" 1 [A01 minlen=5] "), std::string::npos) << "only the stored strings are filtered";
  std::string keys = "Alt-F6";
  for (int i = 0; i < 1020; ++i) keys += " +";
  run = run_headless({file}, keys);
  EXPECT_NE(screen(run).find("minlen=1024] "), std::string::npos);
  EXPECT_EQ(run.beeps, 0);
  run = run_headless({file}, keys + " +");
  EXPECT_NE(screen(run).find("minlen=1024] "), std::string::npos);
  EXPECT_EQ(run.beeps, 1);
}

// F9 takes a pattern: "he*" keeps "Hello World" and "help me" and drops "Other text".
TEST_F(StringsTest, TheFilterNarrowsByPattern) {
  // Past the first page of the Text view, so that only the list shows the strings.
  const std::string file = dir.write("f", std::string(40, '\n') + "\x01Hello World\x01Other text\x01help me\x01");
  const HeadlessRun run = run_headless({file}, "Alt-F6 F9 \"he*\" Enter");
  const std::string text = screen(run);
  EXPECT_NE(text.find(" 2 [A01 minlen=4] "), std::string::npos) << text;
  EXPECT_NE(text.find("help me"), std::string::npos);
  EXPECT_NE(text.find("he*"), std::string::npos) << "the pattern is the title";
}

// The keys mark a block from 0x100 to 0x1FF. The "a" run from 0xE0 to 0x103 is cut at the block's
// start, leaving "aaaa" at 0x100. "across__" is cut at 0x1FF, leaving "acro". "after" lies outside
// the block, and the odd-offset UTF-16 "odd!" at 0x111 is kept. The second half sets the same
// block straight on the file record and compares the exact strings.
TEST_F(StringsTest, ABlockLimitsTheScan) {
  std::string bytes(0x300, '\x01');
  bytes.replace(0xE0, 0x24, std::string(0x24, 'a'));  // starts before the block
  bytes.replace(0x120, 5, "inner");
  bytes.replace(0x1FC, 8, "across__");  // starts inside, runs past the block's end
  bytes.replace(0x250, 5, "after");
  bytes.replace(0x111, 8, utf16("odd!"));
  const std::string file = dir.write("f", bytes);
  const HeadlessRun run = run_headless({file}, "Enter F5 \"100\" Enter * F5 \"1FF\" Enter * Alt-F6");
  EXPECT_NE(screen(run).find(" 4 [A01 minlen=4 inBlock] "), std::string::npos) << screen(run);
  testing::ViewerSession session({80, 25}, file);
  reset_strings_listing();
  strings_listing_state.min_length = 4;
  current_file().block_state = 2;
  current_file().block_start = 0x100;
  current_file().block_end = 0x1FF;
  scan_strings(0);
  EXPECT_EQ(found_strings(), (std::vector<Found>{{0x100, 1, "aaaa"},
                                                  {0x111, 4, "odd!"},
                                                  {0x120, 1, "inner"},
                                                  {0x1FC, 1, "acro"}}));
}

// 20 MiB of filler with "first string here" written over its start. The session is set up by hand
// so that Esc can be typed ahead and read while the scan runs.
TEST_F(StringsTest, EscDuringALongScanKeepsWhatWasFound) {
  const std::string file = dir.write("big", std::string(20u << 20, '\x01'));
  {
    std::FILE* out = std::fopen(file.c_str(), "r+b");
    std::fputs("first string here", out);
    std::fclose(out);
  }
  // The Esc is typed ahead, waiting while the scan runs.
  HeadlessBackend backend({80, 25});
  reset_records();
  take_over_console(backend);
  program.console_ready = true;
  add_to_ring(file);
  start_file();
  reset_strings_listing();
  strings_listing_state.min_length = 4;
  backend.set_type_ahead(true);
  testing::queue_keys(backend, "Esc");
  // The abort message then waits for a key that is no longer queued, so the run ends by throwing.
  EXPECT_THROW(scan_strings(0), InputExhausted) << "the message waits for a key";
  std::string text;
  for (const std::string& row : backend.text_rows()) text += row + "\n";
  EXPECT_NE(text.find("Aborted by hacker"), std::string::npos) << text;
  EXPECT_EQ(found_strings(), (std::vector<Found>{{0, 1, "first string here"}}));
  EXPECT_EQ(strings_listing_state.error, strings_error::aborted);
  // Undoes the setup in reverse order: windows, then the file, then the console.
  discard_windows();
  close_file();
  give_back_console();
}

// A sparse file over 4 GiB. "abc" ends at 65,535, where the hole begins, and the hole's zero
// counts as its fourth character. "last one!" ends at the end of the file.
TEST_F(StringsTest, TheHolesOfASparseFileEndStrings) {
  const std::uint64_t size = (5ull << 30) + 3;
  const std::string file = dir.sparse("sparse", size);
  {
    std::FILE* out = std::fopen(file.c_str(), "r+b");
    std::fseek(out, 65'536 - 3, SEEK_SET);
    std::fputs("abc", out);  // runs up to the hole, whose zero makes it long enough
    std::fseek(out, static_cast<long>(size - 9), SEEK_SET);
    std::fputs("last one!", out);
    std::fclose(out);
  }
  EXPECT_EQ(scan_file(file), (std::vector<Found>{{65'533, 1, "abc"}, {size - 9, 1, "last one!"}}));
}

// The UTF-16 string starts at offset 7 and is shown through the OEM code page. At first "cafés"
// does not count, because 0xE9 is no string character, so the count is 1. After F8 and seven Downs
// choose a translation table, "cafes" is found too. F4 with F2 shown still lists offset 7.
TEST_F(StringsTest, TranslationTablesAndCodePagesShapeTheStrings) {
  // 0xE9 is "e" through the Latin-1 table, a Cyrillic letter (no ANSI string character) as it is.
  const std::string file = dir.write("f", "\x01" "caf\xE9s\x01" + std::string("\x1F\x04\x40\x04\x38\x04\x32\x04", 8) + "\x01");
  HeadlessRun run = run_headless({file}, "Alt-F6");
  EXPECT_NE(screen(run).find(" 1 [A01 minlen=4] "), std::string::npos) << screen(run);
  EXPECT_NE(screen(run).find("Прив"), std::string::npos) << "UTF-16 through the OEM code page";
  run = run_headless({file}, "F8 Down Down Down Down Down Down Down Enter Alt-F6");
  EXPECT_NE(screen(run).find(" 2 [A01 minlen=4] "), std::string::npos) << screen(run);
  EXPECT_NE(screen(run).find("cafes"), std::string::npos);
  run = run_headless({file}, "Alt-F6 F2 F4");
  EXPECT_NE(screen(run).find(" 00000007 Прив"), std::string::npos) << "a rescan keeps the offsets shown";
}

// The rows of the listing's window, from its left frame on.
std::vector<std::string> window_rows(const HeadlessRun& run, int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) {
    const std::string& text = run.rows.at(static_cast<std::size_t>(row));
    std::size_t frame = text.size();
    for (const std::string_view edge : {"╔", "║", "╚"}) frame = std::min(frame, text.find(edge));
    rows.push_back(frame < text.size() ? text.substr(frame) : std::string());
  }
  return rows;
}

// With UTF-8 chosen (a file of UTF-8 text opens so), the single-byte strings are UTF-8 text:
// letters of any script count as string characters, the minimum length counts characters, and
// the list shows them as characters beside the UTF-16 strings.
TEST_F(StringsTest, Utf8StringsAreListedAsCharacters) {
  const std::string file =
      dir.write("utf8", "\x01Привет мир\x01日本語テキスト\x01АБВ\x01Град\x01" + utf16("Wide text") + "\x01");
  const std::string blank = "║" + std::string(66, ' ') + "║";
  EXPECT_EQ(window_rows(run_headless({file}, "Alt-F6 F2"), 3, 8),
            (std::vector<std::string>{
                "╔════════════════════════════════*═════════════════════════════════╗",
                "║  00000001 Привет мир                                             ║",
                "║  00000015 日本語テキスト                                         ║",
                "║  00000032 Град                                                   ║",
                "║  0000003B Wide text                                              ║",
                blank,
            }));
  const HeadlessRun plain = run_headless({file}, "Alt-F6");
  EXPECT_EQ(window_rows(plain, 4, 7), (std::vector<std::string>{
                                         "║ Привет мир                                                       ║",
                                         "║ 日本語テキスト                                                   ║",
                                         "║ Град                                                             ║",
                                         "║ Wide text                                                        ║",
                                     }));
  EXPECT_EQ(window_rows(plain, 21, 21),
            (std::vector<std::string>{"╚════════════════════════ 4 [A01 minlen=4] ════════════════════════╝"}));
}

// With UTF-8 chosen the filter takes typed characters as UTF-8 and matches by characters in
// any case, UTF-16 strings too.
TEST_F(StringsTest, AUtf8FilterMatchesInAnyCase) {
  const std::string file =
      dir.write("utf8", "\x01Привет мир\x01hello\x01ПРИВЕТ\x01日本語テキスト\x01" + utf16("privet") + "\x01");
  const std::string blank = "║" + std::string(66, ' ') + "║";
  const auto footer = [](int count) {
    return "╚════════════════════════ " + std::to_string(count) + " [A01 minlen=4] ════════════════════════╝";
  };
  const HeadlessRun cyrillic = run_headless({file}, "Alt-F6 F9 \"*привет*\" Enter");
  EXPECT_EQ(window_rows(cyrillic, 3, 6), (std::vector<std::string>{
                                             "╔═════════════════════════════*привет*═════════════════════════════╗",
                                             "║ Привет мир                                                       ║",
                                             "║ ПРИВЕТ                                                           ║",
                                             blank,
                                         }));
  EXPECT_EQ(window_rows(cyrillic, 21, 21), (std::vector<std::string>{footer(2)}));
  const HeadlessRun wide = run_headless({file}, "Alt-F6 F9 \"日本?テ*\" Enter");
  std::string rule;
  for (int i = 0; i < 29; ++i) rule += "═";
  EXPECT_EQ(window_rows(wide, 3, 5), (std::vector<std::string>{"╔" + rule + "日本?テ*" + rule + "╗",
                                                              "║ 日本語テキスト                                                   ║", blank}));
  const HeadlessRun utf16_text = run_headless({file}, "Alt-F6 F9 \"PRIV?T\" Enter");
  EXPECT_EQ(window_rows(utf16_text, 4, 5), (std::vector<std::string>{
                                               "║ privet                                                           ║", blank}));
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Scans bytes cut at the given end offsets. Each piece is passed with its absolute start offset,
// and finish() closes a run still open at the end. Returns (offset, length, text) for each stored
// string.
std::vector<Found> scan_in_pieces(const std::vector<std::uint8_t>& bytes, int kind, const std::vector<std::size_t>& cuts) {
  std::array<bool, 256> members{};
  for (int c = 'a'; c <= 'z'; ++c) members[static_cast<std::size_t>(c)] = true;
  StringStore store;
  StringScanner scanner(store, kind, 4, members, nullptr, 1);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    scanner.scan_piece(std::span(bytes).subspan(from, cut - from), from);
    from = cut;
  }
  scanner.scan_piece(std::span(bytes).subspan(from), from);
  scanner.finish();
  std::vector<Found> found;
  for (std::size_t i = 0; i < store.size(); ++i)
    found.emplace_back(store[i].offset, store[i].length, std::string(store[i].text_view()));
  return found;
}

// Wherever the pieces are cut, the scan finds the same strings with the same lengths.
TEST(StringScanner, PieceBordersChangeNothing) {
  // A fixed seed gives the same 200 rounds every run.
  std::mt19937 random(11);
  // The explicit length keeps the trailing zero byte in the alphabet.
  constexpr std::string_view alphabet{"abcdefgh\x01\x01\x00", 11};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(random() % 3000 + 1));
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
    for (int kind : {string_kind::ansi, string_kind::utf16_even}) {
      const std::vector<Found> whole = scan_in_pieces(bytes, kind, {});
      std::vector<std::size_t> cuts;
      // Every cut lands on an even offset between 2 and 80 to start, then 2 to 400 apart, so a cut
      // never falls between the two bytes of an even-aligned UTF-16 unit.
      for (std::size_t at = random() % 40 * 2 + 2; at < bytes.size(); at += random() % 200 * 2 + 2) cuts.push_back(at);
      EXPECT_EQ(scan_in_pieces(bytes, kind, cuts), whole) << "round " << round << " kind " << kind;
    }
  }
}

}  // namespace
}  // namespace vorn
