/*
 * Tests the code-page machinery. It covers loading the translation-table file VORN.XLT and the
 * character-set file VORN.CHV with their header checks, the built-in and loaded character sets,
 * and conversion between code pages. It also covers the shipped tables, and the F8 chooser, its
 * chart and the UTF-8 detection on the headless screen. File tests write bytes into a temporary
 * directory and load them. A message that waits for a key ends the scripted input with
 * InputExhausted, which load_with turns into the screen text. The fixtures reset the code pages
 * before and after each test, so loaded tables never leak into the next one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "console/key_codes.h"
#include "platform/code_page_conversion.h"
#include "platform/cp866_unicode.h"
#include "platform/posix_file.h"
#include "records/file_ring.h"
#include "ui/messages.h"
#include "views/code_pages.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// Two bytes, low byte first, as the headers store their version.
std::string le16(std::uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

// The explicit length of 14 keeps the six zero bytes after the magic, which a plain literal would
// stop at; with the version the header is 16 bytes.
std::string xlat_header() { return std::string("VornXlat\0\0\0\0\0\0", 14) + le16(0x4005); }

// A table record named `name` whose display entry shows every byte as `shown`.
std::string table_record(std::string name, char shown = 'x') {
  // A 16-byte name padded with zeros, then 256 display bytes, then 512 bytes counting 0..255
  // twice. The checks below read those as identity keyboard and upper tables. That makes 784 bytes
  // per record.
  name.resize(16, '\0');
  std::string record = name + std::string(256, shown);
  for (int i = 0; i < 512; ++i) record += static_cast<char>(i & 0xFF);
  return record;
}

std::string screen_text(const testing::HeadlessConsole& console) {
  std::string text;
  // All 25 rows, so a message can be found wherever its window opened.
  for (int row = 0; row < 25; ++row) text += console.row(row) + "\n";
  return text;
}

class CodePageFiles : public ::testing::Test {
 protected:
  CodePageFiles() {
    // The tables and sets are globals, so they are reset both before and after each test.
    discard_windows();
    reset_code_pages();
  }
  ~CodePageFiles() override {
    discard_windows();
    reset_code_pages();
  }
  // Loads `bytes` as VORN.XLT; returns the screen when a message waited for its key, else "".
  std::string load_xlat(std::string_view bytes) {
    dir.write("VORN.XLT", bytes);
    return load_with(load_xlat_file);
  }
  std::string load_chv(std::string_view bytes) {
    dir.write("VORN.CHV", bytes);
    return load_with(load_chv_file);
  }
  std::string load_with(void (*load)(std::string_view)) {
    // The headless console holds no keys here, so a message that waits for one throws
    // InputExhausted, and the screen at that moment is returned.
    try {
      // The loaders take the directory with a trailing slash and look for their fixed file name
      // inside it.
      load(dir.path().string() + "/");
    } catch (const InputExhausted&) {
      return screen_text(console);
    }
    // Empty means the load finished without any message that waits.
    return "";
  }
  testing::TempDir dir;
  testing::HeadlessConsole console;
};

TEST_F(CodePageFiles, XlatFilesAreCheckedBeforeTheirTablesAreTaken) {
  struct Case {
    const char* what;
    std::string bytes;
    int tables;  // -1: "Invalid data"
  };
  const std::string one = table_record("One");
  std::string sixteen = xlat_header();
  for (int i = 0; i < 16; ++i) sixteen += table_record("T" + std::to_string(i));
  // Sixteen good records load as fifteen, and a torn record after them is never reached, so there
  // is no error. A torn record among the first fifteen makes the whole file invalid and leaves no
  // tables.
  const std::vector<Case> cases = {
      {"header only", xlat_header(), 0},
      {"one table", xlat_header() + one, 1},
      {"sixteen tables: the first fifteen", sixteen, 15},
      {"sixteen tables and a torn one", sixteen + "tail", 15},
      {"shorter than the header", xlat_header().substr(0, 10), -1},
      {"empty", "", -1},
      {"wrong magic", "VornXlaT" + xlat_header().substr(8) + one, -1},
      {"no zero after the magic", "VornXlat!" + xlat_header().substr(9) + one, -1},
      {"wrong version", xlat_header().substr(0, 14) + le16(0x4006) + one, -1},
      {"a torn record", xlat_header() + one + one.substr(0, 100), -1},
  };
  for (const Case& c : cases) {
    reset_code_pages();
    code_page_tables.count = 3;  // a table count left over must not survive a bad file
    discard_windows();
    const std::string screen = load_xlat(c.bytes);
    if (c.tables < 0) {
      EXPECT_NE(screen.find("Invalid data"), std::string::npos) << c.what;
      EXPECT_NE(screen.find("XlatFile:"), std::string::npos) << c.what;
      EXPECT_EQ(code_page_tables.count, 0) << c.what;
    } else {
      EXPECT_EQ(screen, "") << c.what;
      EXPECT_EQ(code_page_tables.count, c.tables) << c.what;
      // The list holds the loaded tables plus three fixed entries.
      EXPECT_EQ(table_list_length(), c.tables + 3) << c.what;
    }
  }
  // Records keep their file order, so One is table 1 behind Second.
  EXPECT_EQ(load_xlat(xlat_header() + table_record("Second") + one), "");
  EXPECT_EQ(code_page_tables.tables[1].name_text(), "One");
  // display comes from the 256 x bytes, and keyboard and upper come from the counting bytes.
  EXPECT_EQ(code_page_tables.tables[1].display['A'], 'x');
  EXPECT_EQ(code_page_tables.tables[1].keyboard[7], 7);
  EXPECT_EQ(code_page_tables.tables[1].upper[7], 7);
}

TEST_F(CodePageFiles, ANameOfSixteenCharactersKeepsFifteen) {
  std::string record = table_record("");
  // A full 16-byte name with no zero after it.
  record.replace(0, 16, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(load_xlat(xlat_header() + record), "");
  // Only 15 characters are kept, which leaves room for an ending zero.
  EXPECT_EQ(code_page_tables.tables[0].name_text(), "ABCDEFGHIJKLMNO");
}

TEST_F(CodePageFiles, AMissingFileIsNoError) {
  // The temp directory holds neither file, so both loads show nothing and the built-in state
  // stays.
  EXPECT_EQ(load_with(load_xlat_file), "");
  EXPECT_EQ(load_with(load_chv_file), "");
  EXPECT_EQ(table_list_length(), 3) << "As Is, UTF-8 and UTF-16";
  EXPECT_TRUE(is_member('A', 0));
}

TEST_F(CodePageFiles, ChvFilesReplaceTheSetsOnlyWhenValid) {
  // The CHV header is 14 bytes of magic and zeros plus the version 0x2707, 16 in all. A record is
  // a 16-byte name and two 32-byte sets of 256 bits each, 80 bytes, so a valid file has 96.
  const std::string header = std::string("VornCHV\0\0\0\0\0\0\0", 14) + le16(0x2707);
  std::string record(16, 'n');
  record += std::string(32, '\0');      // set 0: nothing
  record += std::string(32, '\xFF');    // set 1: everything
  // Too short, wrong magic, wrong version, the header alone, and a torn record: each must show the
  // error and keep the built-in sets.
  const std::vector<std::string> bad = {header.substr(0, 12), "VornCHW" + header.substr(7) + record,
                                        header.substr(0, 14) + le16(0x2708) + record, header,
                                        header + record.substr(0, 50)};
  for (const std::string& bytes : bad) {
    discard_windows();
    const std::string screen = load_chv(bytes);
    EXPECT_NE(screen.find("CHV-file:"), std::string::npos) << bytes.size();
    EXPECT_NE(screen.find("Invalid data"), std::string::npos);
    EXPECT_TRUE(is_member('A', 0)) << "built-in sets kept";
    EXPECT_FALSE(is_member(0x80, 0));
  }
  // Bytes past the 96 are not read, and the valid file replaces both sets: set 0 now holds nothing
  // and set 1 holds every byte.
  EXPECT_EQ(load_chv(header + record + "ignored beyond 96 bytes"), "");
  EXPECT_FALSE(is_member('A', 0));
  EXPECT_TRUE(is_member(0x01, 1));
}

TEST(CharacterSets, TheBuiltInSetsAndTheirMostSignificantBitFirst) {
  reset_code_pages();
  struct Case {
    std::uint8_t byte;
    bool set0;
    bool set1;
  };
  // The sets differ: '?' is in set 0 only; 0x80, 0xAF, 0xE0 and 0xEF are in set 1 only; 0xB0 and
  // 0xF0 are in neither.
  for (const Case c : std::vector<Case>{{0x1F, false, false}, {0x20, true, true}, {'?', true, false},
                                        {'^', false, false}, {'`', false, false}, {'}', true, true},
                                        {'~', false, false}, {0x80, false, true}, {0xAF, false, true},
                                        {0xB0, false, false}, {0xE0, false, true}, {0xEF, false, true},
                                        {0xF0, false, false}}) {
    EXPECT_EQ(is_member(c.byte, 0), c.set0) << int(c.byte);
    EXPECT_EQ(is_member(c.byte, 1), c.set1) << int(c.byte);
  }
  // Each set is 32 bytes, one bit per byte value, with value v in byte v / 8 at bit 7 - v % 8. For
  // 0x5E that is byte 11, bit 1, so the byte reads 0xFD.
  EXPECT_EQ(code_page_tables.sets[0][4], 0xFF) << "0x20..0x27 are the first bits of byte 4";
  EXPECT_EQ(code_page_tables.sets[0][11], 0xFD) << "0x5E is missing: bit 1 of byte 11";
}

TEST(CharacterSets, CountMembersCountsTheEndingZero) {
  reset_code_pages();
  using namespace std::string_view_literals;
  // The count runs while bytes are members and includes a zero that ends the text: ABC plus the
  // zero is 4, but 0x01 is no member, so 3.
  EXPECT_EQ(count_members("ABC\0"sv, 100, 0), 4);
  EXPECT_EQ(count_members("ABC\x01"sv, 100, 0), 3);
  EXPECT_EQ(count_members("ABC"sv, 100, 0), 3) << "no zero within the text";
  EXPECT_EQ(count_members("ABCDEF\0"sv, 2, 0), 2) << "the maximum stops the count before the zero";
  EXPECT_EQ(count_members("\0"sv, 10, 0), 1);
  EXPECT_EQ(count_members("A?B"sv, 10, 1), 1) << "'?' is no member of set 1";
}

TEST(CodePageConversion, NarrowAndWideThroughIconv) {
  // CP1251 bytes become UTF-16 little endian, two bytes per unit.
  const std::string wide = to_wide("A\xC0", 1251);
  EXPECT_EQ(wide, std::string("A\0\x10\x04", 4)) << "0xC0 of CP1251 is U+0410";
  char narrow[2] = {};
  const std::uint8_t units[] = {0x10, 0x04, 0x3A, 0x26};
  // As the results show, code page 1 here converts as CP866, while code page 0 in narrow_unit
  // below gives the CP1251 byte.
  to_narrow(units, 1, narrow);
  EXPECT_EQ(static_cast<std::uint8_t>(narrow[0]), 0x80) << "U+0410 is 0x80 of CP866";
  EXPECT_EQ(narrow[1], '?') << "a smiley is no character of CP866";
  EXPECT_EQ(narrow_unit(0x0410, 0), 0xC0) << "code page 0 is CP1251";
  EXPECT_FALSE(code_page_known(9999));
  EXPECT_EQ(narrow_unit('A', 9999), '?') << "an unknown code page converts every unit to '?'";
  EXPECT_EQ(wide_upper(0x0430), 0x0410);
  EXPECT_EQ(wide_upper('a'), 'A');
}

TEST(CodePageConversion, Utf16UpperCaseTables) {
  // Indexed by a byte of the code page, each entry is the byte of its upper case in the same code
  // page, found through UTF-16.
  const ByteTable oem = utf16_upper_table(1);
  EXPECT_EQ(oem[0xA0], 0x80);
  EXPECT_EQ(oem[0xE0], 0x90);
  EXPECT_EQ(oem[0xF1], 0xF0) << "ё to Ё";
  EXPECT_EQ(oem['z'], 'Z');
  EXPECT_EQ(oem['?'], '?');
  const ByteTable latin = utf16_upper_table(1252);
  EXPECT_EQ(latin[0xE9], 0xC9);
  EXPECT_EQ(latin[0xFF], 0x9F) << "ÿ to Ÿ, both in CP1252";
  EXPECT_EQ(utf16_upper_table(9999)['a'], 'a') << "nothing to convert with: every byte keeps its value";
}

// The shipped tables, as the viewer loads them beside its binary.
class ShippedTables : public ::testing::Test {
 protected:
  // Loads both files from the program directory as the viewer does, so these tests check the
  // shipped tables themselves.
  ShippedTables() {
    discard_windows();
    reset_code_pages();
    load_xlat_file(program_directory());
    load_chv_file(program_directory());
  }
  ~ShippedTables() override { reset_code_pages(); }
  testing::HeadlessConsole console;
};

TEST_F(ShippedTables, TheListNamesTheTablesInOrder) {
  std::vector<std::string> names;
  // One record serves every name; only the UTF-16 entry's name reads its code page and parity. The
  // default gives OEMCP and Even, code page 0 gives ACP, 1252 gives its number, and parity 1 gives
  // Odd.
  CodePageRecord record;
  for (int entry = 0; entry < table_list_length(); ++entry) names.push_back(table_entry_name(entry, record));
  // As Is and UTF-8 come first, then the seven loaded tables in file order, then the UTF-16 entry
  // last.
  EXPECT_EQ(names, (std::vector<std::string>{"As Is", "UTF-8", "KOI8-R", "Windows-1251", "ISO-8859-5", "Mac Cyrillic", "CP437",
                                             "Latin-1", "Windows-1252", "Unicode-CP_OEMCP(Even)"}));
  record.code_page = 0;
  record.parity = 1;
  EXPECT_EQ(table_entry_name(utf16_entry(), record), "Unicode-CP_ACP(Odd)");
  record.code_page = 1252;
  EXPECT_EQ(table_entry_name(utf16_entry(), record), "Unicode-CP_1252(Odd)");
}

TEST_F(ShippedTables, TheCharacterSetsAreTheBuiltInOnes) {
  // The shipped CHV file must hold exactly the built-in sets.
  const auto loaded = code_page_tables.sets;
  reset_code_pages();
  EXPECT_EQ(loaded, code_page_tables.sets);
}

// Each table shows its bytes as the CP866 glyph of their characters.
TEST_F(ShippedTables, DisplayTablesShowTheRightGlyphs) {
  struct Case {
    int table;
    std::uint8_t byte;
    char32_t shown;
  };
  // Table n here is tables[n - 1]: 1 is KOI8-R and 7 is Windows-1252, in the order of the list
  // above.
  const std::vector<Case> cases = {
      {1, 0xC1, U'а'}, {1, 0xE1, U'А'}, {1, 0xA3, U'ё'}, {1, 0x80, U'─'}, {1, 0x96, U'√'},
      {2, 0xC0, U'А'}, {2, 0xFF, U'я'}, {2, 0xA8, U'Ё'}, {2, 0xB9, U'№'}, {2, 0xAB, U'"'},
      {3, 0xB0, U'А'}, {3, 0xEF, U'я'}, {3, 0xF0, U'№'},
      {4, 0x80, U'А'}, {4, 0xDF, U'я'}, {4, 0xE0, U'а'},
      {5, 0xC9, U'╔'}, {5, 0x82, U'e'}, {5, 0xE3, U'п'}, {5, 0x14, U'¶'},
      {6, 0xE9, U'e'}, {6, 0xC0, U'A'}, {6, 0xB0, U'°'}, {6, 0xB6, U'¶'}, {6, 'A', U'A'},
      {7, 0x80, U'E'}, {7, 0x93, U'"'}, {7, 0x8A, U'S'}, {7, 0x81, U'?'},
  };
  for (const Case& c : cases) {
    const TranslationTable& table = code_page_tables.tables[static_cast<std::size_t>(c.table - 1)];
    // The byte's display entry is a CP866 glyph, turned into its character for the comparison.
    EXPECT_EQ(cp866_to_unicode(table.display[c.byte]), c.shown) << table.name_text() << " " << int(c.byte);
  }
  // Every loaded table maps 0x00..0x7F to themselves.
  for (int t = 0; t < code_page_tables.count; ++t) {
    for (int byte = 0; byte < 0x80; ++byte) {
      EXPECT_EQ(code_page_tables.tables[static_cast<std::size_t>(t)].display[static_cast<std::size_t>(byte)], byte)
          << code_page_tables.tables[static_cast<std::size_t>(t)].name_text() << " keeps ASCII and the controls";
    }
  }
}

// Keyboard after display gives the byte back wherever the display is one to one.
TEST_F(ShippedTables, KeyboardAfterDisplayRoundTrips) {
  for (int t = 0; t < code_page_tables.count; ++t) {
    const TranslationTable& table = code_page_tables.tables[static_cast<std::size_t>(t)];
    // Counts how many bytes show each glyph. A glyph shown by several bytes cannot lead back to
    // one of them, so only glyphs shown by exactly one byte are checked.
    std::array<int, 256> shown_by{};
    for (std::uint8_t glyph : table.display) ++shown_by[glyph];
    int checked = 0;
    for (int byte = 0; byte < 256; ++byte) {
      const std::uint8_t glyph = table.display[static_cast<std::size_t>(byte)];
      if (shown_by[glyph] != 1) continue;
      ++checked;
      EXPECT_EQ(table.keyboard[glyph], byte) << table.name_text() << " byte " << byte;
    }
    // More than 80 such bytes per table, so a table that shows most bytes alike fails here.
    EXPECT_GT(checked, 80) << table.name_text();
  }
  const TranslationTable& koi8 = code_page_tables.tables[0];
  // keyboard is indexed by the typed CP866 glyph and gives the byte in the table's own code page.
  EXPECT_EQ(koi8.keyboard[0xA0], 0xC1) << "typing CP866 'а' gives KOI8-R 'а'";
}

// Upper-casing a byte and showing it gives the upper case of what the byte shows.
TEST_F(ShippedTables, UpperCaseTablesAgreeWithTheDisplay) {
  for (int t = 0; t < code_page_tables.count; ++t) {
    const TranslationTable& table = code_page_tables.tables[static_cast<std::size_t>(t)];
    // For each byte shown as a lower-case glyph, upper must lead to a byte whose glyph is that
    // glyph's upper case under case_folding.
    int letters = 0;
    for (int byte = 0; byte < 256; ++byte) {
      const std::uint8_t glyph = table.display[static_cast<std::size_t>(byte)];
      if (case_folding[glyph] == glyph) continue;  // not a lower-case letter as shown
      const std::uint8_t upper = table.upper[static_cast<std::size_t>(byte)];
      if (upper == byte) continue;  // a letter with no capital in this character set (ß, ÿ, ª)
      ++letters;
      EXPECT_EQ(table.display[upper], case_folding[glyph]) << table.name_text() << " byte " << byte;
    }
    // At least 26 letters per table, as many as the ASCII ones alone.
    EXPECT_GE(letters, 26) << table.name_text();
    EXPECT_EQ(table.upper['a'], 'A');
    EXPECT_EQ(table.upper['A'], 'A');
  }
}

TEST_F(ShippedTables, TranslationsFollowTheSelectedEntry) {
  CodePageRecord record;
  const std::uint8_t koi8_text[] = {0xC1, 0xC2, 'z'};
  // The default record is As Is, so bytes pass unchanged.
  EXPECT_EQ(translate_out(koi8_text, record), "\xC1\xC2z") << "As Is";
  // The first loaded table is KOI8-R: translate_out maps its bytes to CP866 glyphs and
  // search_bytes maps typed glyphs back.
  record.table_index = first_loaded_entry;
  EXPECT_EQ(translate_out(koi8_text, record), "\xA0\xA1z");
  EXPECT_EQ(search_bytes("\xA0\xA1z", record), "\xC1\xC2z");
  record.table_index = utf16_entry();
  record.code_page = 1;
  // Under UTF-16 with code page 1, search text widens to two bytes per unit, low byte first: A and
  // then U+0410.
  EXPECT_EQ(search_bytes("A\x80", record), std::string("A\0\x10\x04", 4));
  const std::uint8_t utf16[] = {'A', 0, 0x10, 0x04, 'x'};
  EXPECT_EQ(translate_out(utf16, record), "A\x80") << "half as many characters; the odd byte is left";
}

TEST_F(ShippedTables, KeysAndBytesFollowTheFileStatesTable) {
  reset_file_ring();
  CodePageRecord& record = current_file().code_page;
  // The arguments are entry, code page and parity, as the UTF-16 call below shows.
  set_code_page_record(record, first_loaded_entry, 1, 0);
  EXPECT_EQ(keyboard_char(0xA0), 0xC1) << "typed CP866 'а' is the KOI8-R byte";
  // Key codes beyond a byte, such as F1, are not translated.
  EXPECT_EQ(keyboard_char(key::f1), key::f1) << "extended keys pass";
  EXPECT_EQ(display_char(0xC1), 0xA0);
  // The fold table follows the entry, so KOI8-R folds with its own upper table.
  EXPECT_EQ(fold_table()[0xC1], 0xE1) << "KOI8-R 'а' folds to 'А'";
  code_page_tables.translation_on = false;  // a line being edited
  EXPECT_EQ(keyboard_char(0xA0), 0xA0);
  EXPECT_EQ(display_char(0xC1), 0xC1);
  code_page_tables.translation_on = true;
  set_code_page_record(record, utf16_entry(), 1251, 1);
  // The UTF-16 entry sets the character width to 2.
  EXPECT_EQ(record.character_width, 2);
  EXPECT_EQ(table_entry_name(record.table_index, record), "Unicode-CP_1251(Odd)");
  set_code_page_record(record, 0, 1, 0);
  // As Is hands out the built-in case_folding table itself, the same object.
  EXPECT_EQ(&fold_table(), &case_folding) << "\"As Is\" folds with the built-in table";
  reset_file_ring();
}

// The views and dialogs on the headless screen.
class TableChooser : public ::testing::Test {
 protected:
  // Every run writes the same file name with new bytes and starts a fresh headless session with
  // the keys.
  HeadlessRun run(std::string_view bytes, std::string_view keys) {
    const std::string file = dir.write("file", bytes);
    return run_headless({file}, keys);
  }
  static std::string screen(const HeadlessRun& run) {
    std::string text;
    for (const std::string& row : run.rows) text += row + "\n";
    return text;
  }
  testing::TempDir dir;
};

TEST_F(TableChooser, F8ListsTheTablesAndTakesOne) {
  // F8 alone leaves the chooser open on the screen.
  HeadlessRun shown = run("Hello \xC0\xC1\xC2", "F8");
  EXPECT_NE(screen(shown).find(" Select table "), std::string::npos);
  EXPECT_NE(screen(shown).find("Unicode-CP_OEMCP(Even)"), std::string::npos);
  // Down three times from As Is passes UTF-8 and KOI8-R to Windows-1251, entry 3.
  const HeadlessRun chosen = run("Hello \xC0\xC1\xC2", "F8 Down Down Down Enter");
  EXPECT_EQ(current_file().code_page.table_index, 3);
  EXPECT_EQ(chosen.rows.at(1).substr(3), "Hello АБВ") << "Windows-1251 through the CP866 glyphs";
}

TEST_F(TableChooser, F8InTheChooserTakesTheNextEntryAndWraps) {
  // F8 inside the chooser takes the entry after the highlighted one. Entry 1 then F8 gives 2, and
  // from the last entry, UTF-16, it wraps to 0.
  run("text", "F8 Down Enter F8 F8");
  EXPECT_EQ(current_file().code_page.table_index, 2);
  run("text", "F8 End Enter F8 F8");
  EXPECT_EQ(current_file().code_page.table_index, 0) << "from the UTF-16 entry to \"As Is\"";
  EXPECT_EQ(current_file().code_page.character_width, 1);
  run("text", "F8 Down Esc");
  EXPECT_EQ(current_file().code_page.table_index, 0) << "Esc changes nothing";
}

TEST_F(TableChooser, Utf16WithOddParityStartsAtOddOffsets) {
  const std::string bytes("\x41\x00\x42\x00\x43\x00", 6);
  // Enter opens the Hex view and Alt-F8 the chooser there. With even parity the units start at
  // offset 0, so 41 00 reads 0041; with parity 1 they start at offset 1, so 00 42 reads 4200.
  HeadlessRun even = run(bytes, "Enter Alt-F8 End Enter");
  EXPECT_EQ(even.rows.at(1).substr(3, 26), "  00000000:  0041 0042 004");
  EXPECT_EQ(current_file().code_page.character_width, 2);
  HeadlessRun odd = run(bytes, "Enter Alt-F8 End F6 Enter");
  EXPECT_EQ(current_file().code_page.parity, 1);
  EXPECT_EQ(odd.rows.at(1).substr(3, 23), "  00000001:  4200 4300 ") << "the units start at offset 1";
  HeadlessRun odd_name = run(bytes, "Enter Alt-F8 End F6");
  EXPECT_NE(screen(odd_name).find("Unicode-CP_OEMCP(Odd)"), std::string::npos);
}

TEST_F(TableChooser, F4AsksForTheCodePage) {
  // 70000 is refused with a message; after it, 1252 is taken and the last Enter selects the UTF-16
  // entry with that code page.
  const HeadlessRun asked = run("AB", "F8 End F4 \"70000\" Enter");
  EXPECT_NE(screen(asked).find("Invalid codepage"), std::string::npos);
  run("AB", "F8 End F4 \"70000\" Enter Esc \"1252\" Enter Enter");
  EXPECT_EQ(current_file().code_page.code_page, 1252);
  EXPECT_EQ(current_file().code_page.table_index, utf16_entry());
  const HeadlessRun kept = run("AB", "F8 End F4 Esc");
  EXPECT_NE(screen(kept).find("Unicode-CP_OEMCP(Even)"), std::string::npos) << "Esc keeps the code page";
}

TEST_F(TableChooser, UnknownCodePagesShowQuestionMarks) {
  // An unknown code page is still accepted, and every unit shows as '?'.
  const HeadlessRun unknown = run(std::string("A\0B\0", 4), "F8 End F4 \"9999\" Enter Enter");
  EXPECT_EQ(current_file().code_page.code_page, 9999);
  EXPECT_EQ(unknown.rows.at(1).substr(3, 2), "??");
}

TEST_F(TableChooser, OneByteFilesRefuseParityAndCodePage) {
  // A one-byte file holds no whole 16-bit unit, so F4 and F6 beep and nothing changes.
  EXPECT_EQ(run("A", "Enter Alt-F8 End F4").beeps, 1) << "no code page question";
  const HeadlessRun one = run("A", "Enter Alt-F8 End F6 Enter");
  EXPECT_EQ(one.beeps, 1);
  EXPECT_EQ(current_file().code_page.parity, 0);
  EXPECT_EQ(current_file().code_page.table_index, utf16_entry());
  EXPECT_EQ(one.rows.at(1).substr(3, 13), "  00000000:  ") << "no unit to show, and no crash";
  // The Text view under UTF-16 with a single byte: moving and End must not end the run.
  const HeadlessRun text = run("A", "Alt-F8 End Enter Right Left End");
  EXPECT_FALSE(text.ended);
}

TEST_F(TableChooser, TheChartShowsTheTableAndItsColour) {
  // F9 opens the chart for the highlighted KOI8-R entry; Down and Right each step one part of the
  // colour.
  const HeadlessRun chart = run("x", "F8 Down Down F9 Down Right");
  const std::string text = screen(chart);
  EXPECT_NE(text.find(" KOI8-R "), std::string::npos);
  EXPECT_NE(text.find("   00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"), std::string::npos);
  EXPECT_NE(text.find("C0  ю  а  б  ц"), std::string::npos);
  EXPECT_NE(text.find("Color: 81"), std::string::npos) << "background up one, foreground up one";
  // F9 on As Is, where PgUp beeps; two PgDn reach entry 2, and the two Enters close the chart and
  // take that entry.
  const HeadlessRun paged = run("x", "F8 F9 PgUp PgDn PgDn Enter Enter");
  EXPECT_GE(paged.beeps, 1) << "PgUp stops at \"As Is\"";
  EXPECT_EQ(current_file().code_page.table_index, 2) << "the selection follows the chart";
}

TEST_F(TableChooser, Utf8FollowsAsIsInTheListInF8AndInTheChart) {
  const HeadlessRun listed = run("text", "F8");
  // Finds the first row naming As Is; the row after it must show UTF-8 in the same column.
  const auto as_is = std::ranges::find_if(listed.rows, [](const std::string& row) { return row.find("As Is") != std::string::npos; });
  ASSERT_NE(as_is, listed.rows.end());
  ASSERT_NE(as_is + 1, listed.rows.end());
  EXPECT_EQ((as_is + 1)->find("UTF-8"), as_is->find("As Is")) << "the entry right below \"As Is\"\n" << screen(listed);
  run("text", "F8 Down Enter");
  EXPECT_EQ(current_file().code_page.table_index, utf8_table_entry);
  EXPECT_EQ(current_file().code_page.character_width, 1);
  run("text", "F8 F8");
  EXPECT_EQ(current_file().code_page.table_index, utf8_table_entry) << "F8's next after \"As Is\"";
  run("text", "Enter Alt-F8 Down Enter");
  EXPECT_EQ(current_file().code_page.table_index, utf8_table_entry) << "Alt-F8 in the Hex view";
  const HeadlessRun chart = run("x", "F8 Down F9");
  const std::string text = screen(chart);
  EXPECT_NE(text.find(" UTF-8 "), std::string::npos);
  EXPECT_NE(text.find("70  p  q  r  s"), std::string::npos) << "the single bytes 00-7F\n" << text;
  EXPECT_NE(text.find("80-FF  UTF-8 is a multi-byte encoding"), std::string::npos);
  // The UTF-8 chart shows only the rows 00..7F and one line for the rest.
  EXPECT_EQ(text.find("F0  "), std::string::npos) << "no row of bytes beyond 7F";
  const HeadlessRun paged = run("x", "F8 F9 PgDn");
  EXPECT_NE(screen(paged).find(" UTF-8 "), std::string::npos) << "PgDn from \"As Is\"";
  const HeadlessRun back = run("x", "F8 Down Down F9 PgUp");
  EXPECT_NE(screen(back).find("80-FF  UTF-8"), std::string::npos) << "PgUp from the first table";
}

// A new file starts in UTF-8 when its first 64 KiB are well-formed UTF-8 beyond ASCII.
TEST_F(TableChooser, NewFilesStartInUtf8ByTheirFirst64KiB) {
  const std::string ascii_edge(64 * 1024 - 1, 'a');
  struct Case {
    std::string_view what;
    std::string bytes;
    int entry;
  };
  // ascii_edge is 65535 bytes. In the fourth case the sequence's first byte is the last byte
  // inside 64 KiB and its second byte lies past it, and that still counts. In the fifth the extra
  // a pushes every non-ASCII byte past the range, so nothing beyond ASCII is seen. In the sixth
  // the bad byte lies past the range and is never checked. In the last, a sequence cut short by
  // the file's end is not well formed.
  const std::vector<Case> cases = {
      {"Cyrillic, CJK and quotes", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xE6\x97\xA5 \xE2\x80\x9Cq\xE2\x80\x9D\n", 1},
      {"ASCII only", "plain text\n", 0},
      {"CP866 bytes", "\x8F\xE0\xA8\xA2\xA5\xE2\r\n", 0},
      {"a sequence cut at the 64 KiB edge", ascii_edge + "\xC3\xA9" + "tail", 1},
      {"the first letter beyond the 64 KiB edge", ascii_edge + "a\xC3\xA9", 0},
      {"a broken byte beyond the edge", "\xC3\xA9" + ascii_edge + "a\xFF", 1},
      {"a sequence cut at the end of the file", "\xC3\xA9 \xE6\x97", 0},
  };
  for (const Case& c : cases) {
    // No keys, so only the table a new file starts with is checked.
    run(c.bytes, "");
    EXPECT_EQ(current_file().code_page.table_index, c.entry) << c.what;
  }
}

TEST_F(TableChooser, AFileReopenedFromTheRingKeepsItsTable) {
  const std::string utf8 = dir.write("utf8", "\xD0\x9F\xD1\x80\xD0\xB8\n");
  const std::string other = dir.write("other", "\xD0\x9F\n");
  // Up from the detected UTF-8 entry selects As Is; leaving the file and coming back through the
  // ring keeps that choice.
  run_headless({utf8, other}, "F8 Up Enter Ctrl-F12 Tab");
  EXPECT_EQ(current_file().name(), utf8);
  EXPECT_EQ(current_file().code_page.table_index, 0) << "\"As Is\" as chosen, not UTF-8 again";
  // Here utf8 is first viewed when it is reached from the ring, and it still starts in UTF-8.
  run_headless({other, utf8}, "Ctrl-F12 Tab Tab");
  EXPECT_EQ(current_file().name(), utf8);
  EXPECT_EQ(current_file().code_page.table_index, utf8_table_entry);
}

TEST_F(TableChooser, TheLineEditorTakesCharactersUntranslated) {
  // The go-to line shows and takes characters untranslated even under a table.
  const HeadlessRun edited = run(std::string(300, 'x'), "F8 Down Down Enter F5 \"12a\"");
  EXPECT_NE(screen(edited).find("12a"), std::string::npos);
}

}  // namespace
}  // namespace vorn
