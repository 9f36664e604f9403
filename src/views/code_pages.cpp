/*
 * Holds the code-page state shared by the views: the tables loaded from VORN.XLT, two character
 * sets from VORN.CHV, and a switch the line editor can use to turn translation off. Each file's
 * CodePageRecord picks an entry of the list: 0 is as-is, utf8_table_entry is UTF-8, the loaded
 * tables follow from first_loaded_entry, and the entry after them is UTF-16. The functions here
 * turn bytes into shown characters, typed keys into file bytes, and text into search bytes for
 * that entry. install_code_pages wires them into the console, line-editor and file hooks.
 */
#include "views/code_pages.h"

#include <algorithm>
#include <cstring>

#include "console/console_hooks.h"
#include "console/key_codes.h"
#include "file/buffer_window.h"
#include "file/file_hooks.h"
#include "file/guarded_calls.h"
#include "platform/code_page_conversion.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "ui/line_editor.h"
#include "ui/messages.h"
#include "views/display_translation.h"

namespace vorn {

CodePageTables code_page_tables;

namespace {

constexpr std::string_view xlat_magic{"VornXlat\0", 9};
constexpr std::string_view chv_magic{"VornCHV\0", 8};
constexpr std::uint16_t xlat_version = 0x4005;
constexpr std::uint16_t chv_version = 0x2707;
constexpr int decode_mode = 3;


// Reads at most `limit` bytes of a file beside the program; nothing when it cannot be opened.
bool read_data_file(const std::string& path, std::string& bytes, std::size_t limit) {
  const SysResult opened = guarded_open(path.c_str(), false);
  if (!opened.ok()) return false;
  const int fd = static_cast<int>(opened.value);
  bytes.assign(limit, '\0');
  std::size_t total = 0;
  while (total < limit) {
    const std::int64_t got = guarded_read(fd, bytes.data() + total, limit - total);
    // Stops at end of file or on an error; the bytes read so far are kept and the call still
    // succeeds.
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  sys_close(fd);
  bytes.resize(total);
  return true;
}

std::uint16_t le16(std::string_view bytes, std::size_t at) {
  // Little-endian: the byte at `at` is the low half.
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// The version sits at bytes 14 and 15, and everything after the header must be a whole number of
// records.
bool valid_header(std::string_view bytes, std::string_view magic, std::uint16_t version, std::size_t record) {
  return bytes.size() >= xlat_header_size && bytes.substr(0, magic.size()) == magic && le16(bytes, 14) == version &&
         (bytes.size() - xlat_header_size) % record == 0;
}

void invalid_data(std::string_view title) { message_box("Invalid data", title, "", 0); }

void copy_bytes(ByteTable& table, std::string_view bytes, std::size_t at) {
  std::memcpy(table.data(), bytes.data() + at, table.size());
}

// The UTF-16 upper-case table of the code page last asked for.
const ByteTable& cached_utf16_upper(std::uint32_t code_page) {
  // Building a table converts all 256 bytes, so the last table is kept and rebuilt only when
  // another code page is asked for.
  static std::uint32_t cached_page = ~std::uint32_t{0};
  static ByteTable table{};
  if (cached_page != code_page) {
    table = utf16_upper_table(code_page);
    cached_page = code_page;
  }
  return table;
}

std::uint8_t map_typed_character(std::uint8_t character) {
  return static_cast<std::uint8_t>(keyboard_char(character));
}

void suspend_translation() { code_page_tables.translation_on = false; }
void resume_translation() { code_page_tables.translation_on = true; }

// A file state reopened with a table index the list no longer has shows its bytes as they are.
void check_table_index(FileState& state) {
  // Keeps the code page but falls back to entry 0 with even parity.
  if (state.code_page.table_index < 0 || state.code_page.table_index > utf16_entry()) {
    set_code_page_record(state.code_page, 0, static_cast<std::uint32_t>(state.code_page.code_page), 0);
  }
  // The width is set again even for a valid index, because the UTF-16 entry moves with the number
  // of loaded tables.
  state.code_page.character_width = is_utf16(state.code_page) ? 2 : 1;
}

}  // namespace

void reset_code_pages() { code_page_tables = CodePageTables{{}, 0, built_in_character_sets, true}; }

void load_xlat_file(std::string_view directory) {
  // Cleared first, so a missing or rejected file leaves no tables loaded.
  code_page_tables.count = 0;
  std::string bytes;
  // Reading stops after max_tables records, so count never exceeds the size of the table array.
  const std::size_t limit = xlat_header_size + max_tables * xlat_record_size;
  if (!read_data_file(std::string(directory) + "VORN.XLT", bytes, limit)) return;
  if (!valid_header(bytes, xlat_magic, xlat_version, xlat_record_size)) {
    invalid_data("XlatFile:");
    return;
  }
  const auto count = static_cast<int>((bytes.size() - xlat_header_size) / xlat_record_size);
  for (int i = 0; i < count; ++i) {
    TranslationTable& table = code_page_tables.tables[static_cast<std::size_t>(i)];
    const std::size_t at = xlat_header_size + static_cast<std::size_t>(i) * xlat_record_size;
    // Each record holds a 16-byte name, forced to end in a NUL, then the display, keyboard and
    // upper-case tables at 16, 272 and 528.
    std::memcpy(table.name.data(), bytes.data() + at, table.name.size());
    table.name[15] = '\0';
    copy_bytes(table.display, bytes, at + 16);
    copy_bytes(table.keyboard, bytes, at + 272);
    copy_bytes(table.upper, bytes, at + 528);
  }
  code_page_tables.count = count;
}

void load_chv_file(std::string_view directory) {
  std::string bytes;
  // Only the header and one record are read, and a file holding just the header is rejected.
  if (!read_data_file(std::string(directory) + "VORN.CHV", bytes, xlat_header_size + chv_record_size)) return;
  if (!valid_header(bytes, chv_magic, chv_version, chv_record_size) || bytes.size() == xlat_header_size) {
    invalid_data("CHV-file:");
    return;
  }
  // Copies two sets. A missing or rejected file leaves the sets as they were, such as the built-in
  // ones after reset_code_pages.
  for (std::size_t set = 0; set < 2; ++set)
    std::memcpy(code_page_tables.sets[set].data(), bytes.data() + 32 + 32 * set, sizeof(CharacterSet));
}

// The UTF-16 entry is the one after the last loaded table, so it moves when a file with another
// number of tables is loaded.
int utf16_entry() { return first_loaded_entry + code_page_tables.count; }
int table_list_length() { return utf16_entry() + 1; }

bool is_utf16(const CodePageRecord& record) { return record.table_index == utf16_entry(); }
bool is_utf8(const CodePageRecord& record) { return record.table_index == utf8_table_entry; }

const TranslationTable* loaded_table(int entry) {
  const int index = entry - first_loaded_entry;
  if (index < 0 || index >= code_page_tables.count) return nullptr;
  return &code_page_tables.tables[static_cast<std::size_t>(index)];
}

const TranslationTable* selected_table(const CodePageRecord& record) { return loaded_table(record.table_index); }

std::string table_entry_name(int entry, const CodePageRecord& record) {
  if (entry == 0) return "As Is";
  if (entry == utf8_table_entry) return "UTF-8";
  if (const TranslationTable* table = loaded_table(entry)) return std::string(table->name_text());
  // Example: code page 1251 with parity 1 is named Unicode-CP_1251(Odd); code pages 0 and 1 are
  // named ACP and OEMCP.
  const std::string page = record.code_page == 0   ? "ACP"
                           : record.code_page == 1 ? "OEMCP"
                                                   : std::to_string(record.code_page);
  return "Unicode-CP_" + page + (record.parity != 0 ? "(Odd)" : "(Even)");
}

// Both modes are off in the Decode view, whatever the file's entry.
bool utf8_mode() { return is_utf8(current_file().code_page) && program.current_mode != decode_mode; }

bool utf16_mode() { return is_utf16(current_file().code_page) && program.current_mode != decode_mode; }

const ByteTable& display_bytes() {
  // Built at compile time with each byte showing as itself; it is used while translation is off or
  // when no loaded table is selected.
  static constexpr ByteTable as_is = [] {
    ByteTable bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
  }();
  if (!code_page_tables.translation_on) return as_is;
  const TranslationTable* table = selected_table(current_file().code_page);
  return table != nullptr ? table->display : as_is;
}

const std::array<std::uint8_t, 65536>& display_units() {
  return narrow_units(static_cast<std::uint32_t>(current_file().code_page.code_page));
}

std::uint8_t display_char(std::uint8_t byte) { return display_bytes()[byte]; }

std::uint8_t display_unit(std::uint16_t unit) { return display_units()[unit]; }

std::uint16_t keyboard_char(std::uint16_t code) {
  // Extended keys, codes above one byte, and any key while translation is off all pass unchanged.
  if (key::is_extended(code) || code > 0xFF || !code_page_tables.translation_on) return code;
  const TranslationTable* table = selected_table(current_file().code_page);
  return table != nullptr ? table->keyboard[code] : code;
}

const ByteTable& fold_table() {
  const CodePageRecord& record = current_file().code_page;
  // UTF-16 files fold with the table built for their code page; others use their loaded table, or
  // else the default case_folding.
  if (utf16_mode()) return cached_utf16_upper(static_cast<std::uint32_t>(record.code_page));
  const TranslationTable* table = selected_table(record);
  return table != nullptr ? table->upper : case_folding;
}

std::string search_bytes(std::string_view typed, const CodePageRecord& record) {
  // UTF-16 search text is the typed text widened in the file's code page; otherwise each byte goes
  // through the keyboard table, if there is one.
  if (is_utf16(record)) return to_wide(typed, static_cast<std::uint32_t>(record.code_page));
  std::string out(typed);
  if (const TranslationTable* table = selected_table(record)) {
    for (char& c : out) c = static_cast<char>(table->keyboard[static_cast<std::uint8_t>(c)]);
  }
  return out;
}

std::string translate_out(std::span<const std::uint8_t> bytes, const CodePageRecord& record) {
  if (is_utf16(record)) {
    // Two file bytes make one narrow character.
    std::string out(bytes.size() / 2, '\0');
    to_narrow(bytes, static_cast<std::uint32_t>(record.code_page), out.data());
    return out;
  }
  std::string out(bytes.begin(), bytes.end());
  if (const TranslationTable* table = selected_table(record)) {
    for (char& c : out) c = static_cast<char>(table->display[static_cast<std::uint8_t>(c)]);
  }
  return out;
}

ByteTable utf16_upper_table(std::uint32_t code_page) {
  ByteTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    const std::string wide = to_wide(std::string(1, static_cast<char>(byte)), code_page);
    const auto unit = static_cast<std::uint16_t>(static_cast<std::uint8_t>(wide[0]) | static_cast<std::uint8_t>(wide[1]) << 8);
    const std::uint8_t upper = narrow_unit(wide_upper(unit), code_page);
    // A '?' from narrowing counts as no upper-case form, so the byte stays as it is.
    table[static_cast<std::size_t>(byte)] = upper == '?' ? static_cast<std::uint8_t>(byte) : upper;
  }
  return table;
}

std::uint8_t char_at(std::uint64_t offset) {
  // UTF-16 reads two bytes from the offset, the low one first.
  if (!utf16_mode()) return display_char(*byte_at(offset));
  const std::uint8_t* unit = byte_at(offset);
  return display_unit(static_cast<std::uint16_t>(unit[0] | unit[1] << 8));
}

std::uint64_t align_unit(std::uint64_t offset) {
  if (!utf16_mode()) return offset;
  // Example: offset 7 becomes 6 with parity 0 and stays 7 with parity 1; offset 6 with parity 1
  // becomes 7.
  return (offset & ~std::uint64_t{1}) + static_cast<std::uint64_t>(current_file().code_page.parity & 1);
}

std::uint64_t align_even(std::uint64_t offset) { return utf16_mode() ? offset & ~std::uint64_t{1} : offset; }

void set_code_page_record(CodePageRecord& record, int entry, std::uint32_t code_page, int parity) {
  record.table_index = entry;
  record.code_page = static_cast<std::int32_t>(code_page);
  record.parity = parity & 1;
  record.character_width = is_utf16(record) ? 2 : 1;
  // Fills the upper-case cache for this code page now, instead of on the first fold.
  if (record.character_width == 2) cached_utf16_upper(code_page);
  FileState& state = current_file();
  // block_start moves onto the new parity only when the current file's own record changes to
  // UTF-16 while a block is present; the block's end is left as it is.
  if (&record == &state.code_page && state.block_state != 0 && record.character_width == 2) {
    state.block_start = (state.block_start & ~std::uint64_t{1}) + static_cast<std::uint64_t>(record.parity);
  }
}

bool is_member(std::uint8_t byte, int set) {
  const CharacterSet& bits = code_page_tables.sets[static_cast<std::size_t>(set & 1)];
  // The most significant bit comes first: byte 9 is bit 0x40 of the set's second byte.
  return (bits[byte / 8] & (0x80 >> (byte % 8))) != 0;
}

int count_members(std::string_view text, int max, int set) {
  const auto limit = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(max, 0)));
  std::size_t count = 0;
  while (count < limit && is_member(static_cast<std::uint8_t>(text[count]), set)) ++count;
  // A NUL right after the members counts one more; for example, "ab" followed by a NUL, with both
  // letters members, gives 3.
  const bool ends_here = count < text.size() && text[count] == '\0';
  return static_cast<int>(count) + (ends_here ? 1 : 0);
}

void install_code_pages() {
  // The console and line editor get map_typed_character, the byte-sized wrapper of keyboard_char.
  console_hooks.map_input_character = map_typed_character;
  line_editor_hooks.suspend_translation = suspend_translation;
  line_editor_hooks.resume_translation = resume_translation;
  line_editor_hooks.display_char = display_char;
  line_editor_hooks.keyboard_char = map_typed_character;
  file_hooks.utf16_table_entry = utf16_entry;
  // Each opened file has its table index checked against the current list.
  file_hooks.file_opened = check_table_index;
}

}  // namespace vorn
