// Code pages and translation tables: how the views show file bytes as characters and take
// typed characters as bytes. A file state shows its bytes "As Is", as UTF-8 characters, through
// one of the tables loaded from VORN.XLT, or as UTF-16 code units converted to a code page. VORN.CHV holds the
// two character sets that make up strings.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "matching/case_folding.h"
#include "records/file_state.h"
#include "views/display_translation.h"

namespace vorn {

inline constexpr int max_tables = 15;
inline constexpr std::size_t xlat_header_size = 16;
inline constexpr std::size_t xlat_record_size = 784;
inline constexpr std::size_t chv_record_size = 80;
inline constexpr std::uint32_t max_code_page = 65535;

using ByteTable = std::array<std::uint8_t, 256>;

struct TranslationTable {
  std::array<char, 16> name{};
  ByteTable display{};   // character shown for each byte
  ByteTable keyboard{};  // byte for each typed character
  ByteTable upper{};     // case folding of bytes

  std::string_view name_text() const { return std::string_view(name.data()); }
};

// A set of 256 byte values, most significant bit of each byte first.
using CharacterSet = std::array<std::uint8_t, 32>;

// Set 0: the characters of single-byte strings; set 1: those of UTF-16 strings once converted.
inline constexpr std::array<CharacterSet, 2> built_in_character_sets = [] {
  std::array<CharacterSet, 2> sets{};
  for (int byte = 0; byte < 256; ++byte) {
    const bool printable = byte >= 0x20 && byte <= 0x7D && byte != 0x5E && byte != 0x60;
    const bool cyrillic = (byte >= 0x80 && byte <= 0xAF) || (byte >= 0xE0 && byte <= 0xEF);
    const auto bit = static_cast<std::uint8_t>(0x80 >> (byte % 8));
    const auto index = static_cast<std::size_t>(byte / 8);
    if (printable) sets[0][index] |= bit;
    if ((printable && byte != '?') || cyrillic) sets[1][index] |= bit;
  }
  return sets;
}();

struct CodePageTables {
  std::array<TranslationTable, max_tables> tables{};
  int count = 0;
  std::array<CharacterSet, 2> sets{};
  bool translation_on = true;  // off while a line is edited
};

extern CodePageTables code_page_tables;

// The built-in state: no tables, the built-in character sets, the translation on.
void reset_code_pages();
// Read VORN.XLT / VORN.CHV from `directory` (ending in '/'); a missing file is no error, one
// that fails its checks shows "Invalid data" and leaves the built-in state.
void load_xlat_file(std::string_view directory);
void load_chv_file(std::string_view directory);

// Entries of the table list: 0 "As Is", 1 UTF-8 (utf8_table_entry), 2..count + 1 the tables,
// count + 2 UTF-16.
inline constexpr int first_loaded_entry = utf8_table_entry + 1;
int utf16_entry();
int table_list_length();
bool is_utf16(const CodePageRecord& record);
bool is_utf8(const CodePageRecord& record);
// The loaded table of an entry, or the one a record selects; nullptr for the other entries.
const TranslationTable* loaded_table(int entry);
const TranslationTable* selected_table(const CodePageRecord& record);
// The name the table list shows for an entry ("Unicode-CP_OEMCP(Even)" for UTF-16).
std::string table_entry_name(int entry, const CodePageRecord& record);

// True when the current view shows UTF-16 units, or UTF-8 characters (the Decode view always
// shows bytes).
bool utf16_mode();
bool utf8_mode();
// The byte taken for a typed key code (display_translation.h has the other direction).
std::uint16_t keyboard_char(std::uint16_t code);
// The case folding for searches: the UTF-16 upper-case table in UTF-16 mode, else the
// table's, else the built-in one.
const ByteTable& fold_table();
// What a search looks for when the user types `typed`, and what the strings listing shows of
// file bytes.
std::string search_bytes(std::string_view typed, const CodePageRecord& record);
std::string translate_out(std::span<const std::uint8_t> bytes, const CodePageRecord& record);
// The UTF-16 upper-case table of a code page: each byte's upper case where the code page has it.
ByteTable utf16_upper_table(std::uint32_t code_page);

// The character the views show at a file offset in the buffer window: in UTF-16 mode the
// converted unit there, else the displayed byte.
std::uint8_t char_at(std::uint64_t offset);
// An offset on a code unit of the file's parity in UTF-16 mode; unchanged otherwise.
std::uint64_t align_unit(std::uint64_t offset);
std::uint64_t align_even(std::uint64_t offset);

// Stores an entry, a code page and a parity in a record, and lets the views follow.
void set_code_page_record(CodePageRecord& record, int entry, std::uint32_t code_page, int parity);

// Character sets of strings: 0 single-byte strings, 1 UTF-16 strings once converted.
bool is_member(std::uint8_t byte, int set);
// The leading characters of `text` (up to `max`) in the set, plus 1 when the text ends there
// (the character after them is a zero within `text`).
int count_members(std::string_view text, int max, int set);

// Installs the translation in the keyboard, the line editor and the file layer.
void install_code_pages();

}  // namespace vorn
