#include "search/search_window.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <span>
#include <vector>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/clipboard.h"
#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"
#include "platform/utf8_text.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "search/file_search.h"
#include "search/files_pass.h"
#include "ui/help_viewer.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/line_editor.h"
#include "ui/pattern_history.h"
#include "ui/status_line.h"
#include "ui/windows.h"
#include "views/code_pages.h"
#include "views/display_translation.h"

namespace vorn {

namespace {

constexpr int window_width = 67;
constexpr int field_column_offset = 7;  // after the label ("ASCII:" and a blank)
constexpr int field_width = 60;         // 20 bytes of three columns in the hexadecimal field
constexpr int search_history = 6;
constexpr std::size_t paste_limit = 128;
constexpr std::size_t text_switch_limit = 19;
constexpr int non_hex_switch_count = 3;
constexpr int text_view_mode = 1;
constexpr int decode_view_mode = 3;
constexpr std::string_view help_topic = "FindEdit";
constexpr std::string_view hex_digit_chars = "0123456789ABCDEF";

const Keybar search_bar = compact_bar({label_number("Help"), label_number("Direct"), 0, label_number("Area"),
                                       label_number("GoLast"), label_number("Even")});

bool is_hex_digit(std::uint16_t code) { return code < 0x80 && std::isxdigit(code) != 0; }

char upper_digit(std::uint16_t code) { return static_cast<char>(std::toupper(code)); }

std::string byte_digits(std::uint8_t byte) {
  return {hex_digit_chars[byte >> 4], hex_digit_chars[byte & 0x0F]};
}

std::uint8_t digit_value(char digit) {
  return static_cast<std::uint8_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
}

bool wildcard_pair(std::string_view digits, std::size_t byte) { return digits.substr(2 * byte, 2) == "??"; }

std::uint8_t byte_value(std::string_view digits, std::size_t byte) {
  return static_cast<std::uint8_t>(digit_value(digits[2 * byte]) << 4 | digit_value(digits[2 * byte + 1]));
}

// The pattern's bytes from `byte` on, a wildcard as '?'.
std::string pattern_text(std::string_view digits, std::size_t byte = 0) {
  return pattern_bytes(digits.substr(std::min(2 * byte, digits.size())));
}

// The bytes of the UTF-8 character at `byte`: its length when it is a whole character, else 1.
std::size_t utf8_length_at(std::string_view digits, std::size_t byte) {
  if (wildcard_pair(digits, byte)) return 1;
  const Utf8Char read = read_utf8(pattern_text(digits, byte));
  return read.code >= 0 ? read.length : 1;
}

// The first byte of the UTF-8 character that ends before `byte` (0 when none does).
std::size_t utf8_start_before(std::string_view digits, std::size_t byte) {
  std::size_t start = 0;
  for (std::size_t at = 0; at < byte; at += utf8_length_at(digits, at)) start = at;
  return start;
}

// The first byte of the UTF-8 character that holds `byte`.
std::size_t utf8_start_of(std::string_view digits, std::size_t byte) {
  std::size_t at = 0;
  while (at < byte && at + utf8_length_at(digits, at) <= byte) at += utf8_length_at(digits, at);
  return at;
}

// The field editor's state for one pattern.
struct FieldEdit {
  std::string digits;
  std::size_t cursor = 0;  // a position in `digits`
  bool hex_field = false;
  bool single_field = false;  // 16-bit text: one field of characters
  bool utf8 = false;          // UTF-8 text: the character field holds characters of 1-4 bytes
  bool insert = settings.edit_insert != 0;
  bool edited = false;        // an editing key was pressed: typing no longer replaces the pattern
  std::string typed;          // every character typed in this window, while only characters were
  bool only_characters = true;
  int non_hex_typed = 0;

  std::size_t bytes() const { return digits.size() / 2; }
  std::size_t cursor_byte() const { return cursor / 2; }
  bool utf8_characters() const { return utf8 && !hex_field; }
  // The bytes of the character at the cursor in the character field.
  std::size_t character_length() const { return utf8_characters() ? utf8_length_at(digits, cursor_byte()) : 1; }
};

void start_typing(FieldEdit& e) {
  if (e.edited) return;
  e.digits.clear();
  e.cursor = 0;
  e.edited = true;
}

// Writes the pair of a byte at the cursor's byte, inserting one first in insert mode or at
// the end; false (with the error beep) when the pattern is full.
bool write_pair(FieldEdit& e, std::string_view pair) {
  const std::size_t byte = e.cursor_byte();
  if (e.insert || byte >= e.bytes()) {
    if (e.bytes() >= search_pattern_limit) {
      error_beep();
      return false;
    }
    e.digits.insert(2 * byte, pair);
  } else {
    e.digits.replace(2 * byte, 2, pair);
  }
  e.cursor = 2 * (byte + 1);
  return true;
}

// Writes the bytes of one UTF-8 character at the cursor: inserted in insert mode or at the
// end, else over the character there; false (with the error beep) when they would not fit.
bool write_utf8_character(FieldEdit& e, std::string_view bytes) {
  const std::size_t byte = e.cursor_byte();
  const std::size_t replaced = e.insert || byte >= e.bytes() ? 0 : e.character_length();
  if (e.bytes() - replaced + bytes.size() > search_pattern_limit) {
    error_beep();
    return false;
  }
  std::string pairs;
  for (const char c : bytes) pairs += byte_digits(static_cast<std::uint8_t>(c));
  e.digits.replace(2 * byte, 2 * replaced, pairs);
  e.cursor = 2 * byte + pairs.size();
  return true;
}

// A typed character: the keyboard layer has already taken it through the file's keyboard
// table. With UTF-8 chosen it is its UTF-8 bytes.
bool write_character(FieldEdit& e, std::string_view bytes) {
  if (e.utf8) return write_utf8_character(e, bytes);
  return write_pair(e, byte_digits(static_cast<std::uint8_t>(bytes[0])));
}

// The bytes a typed key code stands for: the byte itself, or with UTF-8 chosen the UTF-8 form
// of the character it shows (`text`: the character of a key::typed_text).
std::string typed_bytes(const FieldEdit& e, std::uint16_t code) {
  return e.utf8 ? typed_utf8(code) : std::string(1, static_cast<char>(code));
}

// A digit over the first digit of an existing byte keeps that byte's second digit; a byte
// that did not exist yet (inserted, or past the end) or a wildcard gets '0' there.
void type_hex_digit(FieldEdit& e, char digit) {
  start_typing(e);
  const std::size_t byte = e.cursor_byte();
  if (e.cursor % 2 == 0) {
    const bool over_a_byte = !e.insert && byte < e.bytes() && !wildcard_pair(e.digits, byte);
    if (!write_pair(e, std::string{digit, over_a_byte ? e.digits[2 * byte + 1] : '0'})) return;
    e.cursor = 2 * byte + 1;
    return;
  }
  e.digits[e.cursor] = digit;
  if (e.digits[e.cursor - 1] == '?') e.digits[e.cursor - 1] = '0';
  ++e.cursor;
}

// The third character that is not a hexadecimal digit typed into the hexadecimal field, with
// only characters typed so far, turns what was typed into a text in the character field.
bool switch_to_text(FieldEdit& e) {
  if (++e.non_hex_typed < non_hex_switch_count || !e.only_characters || e.typed.size() > text_switch_limit) return false;
  e.digits.clear();
  for (const char c : e.typed) e.digits += byte_digits(static_cast<std::uint8_t>(c));
  e.cursor = e.digits.size();
  e.hex_field = false;
  e.edited = true;
  return true;
}

void type_key(FieldEdit& e, std::uint16_t code) {
  // A character the console code page lacks is taken only as UTF-8.
  const bool text = code == key::typed_text;
  if ((text && !e.utf8) || (!text && (code >= 0x100 || code < 0x20))) {
    error_beep();
    return;
  }
  const std::string bytes = typed_bytes(e, code);
  if (e.only_characters) e.typed += bytes;
  if (!e.hex_field) {
    start_typing(e);
    write_character(e, bytes);
  } else if (!text && is_hex_digit(code)) {
    type_hex_digit(e, upper_digit(code));
  } else if (!switch_to_text(e)) {
    error_beep();
  }
}

void type_wildcard(FieldEdit& e, bool search_field) {
  if (search_field && e.cursor_byte() == 0) {
    error_beep();
    return;
  }
  e.edited = true;
  write_pair(e, "??");
}

// Deletes the character (in the hexadecimal field the byte) at `byte`.
void delete_character(FieldEdit& e, std::size_t byte) {
  if (byte >= e.bytes()) return;
  const std::size_t length = e.utf8_characters() ? utf8_length_at(e.digits, byte) : 1;
  e.digits.erase(2 * byte, 2 * length);
  e.cursor = 2 * byte;
}

// The byte where the character before the cursor starts.
std::size_t byte_before_cursor(const FieldEdit& e) {
  return e.utf8_characters() ? utf8_start_before(e.digits, e.cursor_byte()) : (e.cursor - 1) / 2;
}

// The characters of UTF-8 text, each a slice of it; a byte that is no character is one alone.
std::vector<std::string_view> utf8_characters(std::string_view text) {
  std::vector<std::string_view> characters;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_step(std::span(bytes + at, text.size() - at));
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

bool is_character(std::string_view slice) { return slice.size() > 1 || static_cast<std::uint8_t>(slice[0]) < 0x80; }

// With UTF-8 chosen the clipboard's text goes in as its characters' bytes, up to the first
// one that does not fit whole.
void paste_utf8(FieldEdit& e, std::string_view text) {
  for (const std::string_view character : utf8_characters(text)) {
    if (!write_utf8_character(e, character)) return;
  }
}

void paste(FieldEdit& e, bool search_field) {
  start_typing(e);
  if (e.utf8_characters()) {
    const std::string text = paste_text_from_clipboard();
    paste_utf8(e, std::string_view(text).substr(0, paste_limit));
    return;
  }
  std::string text = paste_from_clipboard();
  if (text.size() > paste_limit) text.resize(paste_limit);
  if (!e.hex_field) {
    // Clipboard text has not passed the keyboard layer: it takes the keyboard table here.
    for (const char c : text) {
      const auto code = static_cast<std::uint16_t>(keyboard_char(static_cast<std::uint8_t>(c)));
      if (!write_character(e, typed_bytes(e, code))) return;
    }
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "??") == 0) {
      if (e.cursor % 2 == 0 && !(search_field && e.cursor == 0) && !write_pair(e, "??")) return;
      ++i;
    } else if (is_hex_digit(static_cast<std::uint8_t>(text[i]))) {
      type_hex_digit(e, upper_digit(static_cast<std::uint8_t>(text[i])));
    }
  }
}

// The character field: one cell a byte, a wildcard as '?'.
std::string character_field_text(std::string_view digits) {
  std::string text;
  for (std::size_t byte = 0; byte < digits.size() / 2; ++byte) {
    text += wildcard_pair(digits, byte) ? '?' : static_cast<char>(display_char(byte_value(digits, byte)));
  }
  return text;
}

// UTF-8 text for the clipboard: the pattern's characters, a byte that is no character as
// U+FFFD.
std::string utf8_clipboard_text(std::string_view bytes) {
  std::string text;
  for (const std::string_view character : utf8_characters(bytes)) {
    if (is_character(character)) {
      text += character;
    } else {
      append_utf8(text, replacement_character);
    }
  }
  return text;
}

// The character field gives what it shows: console characters, which a paste takes back
// through the keyboard table to the same bytes, or with UTF-8 chosen its characters.
void copy_field(const FieldEdit& e) {
  if (e.hex_field) {
    copy_to_clipboard(e.digits);
  } else if (e.utf8) {
    copy_text_to_clipboard(utf8_clipboard_text(pattern_text(e.digits)));
  } else {
    copy_to_clipboard(character_field_text(e.digits));
  }
}

std::string hex_field_text(std::string_view digits) {
  std::string text;
  for (std::size_t i = 0; i < digits.size(); i += 2) {
    if (i != 0) text += ' ';
    text += digits.substr(i, 2);
  }
  return text;
}

}  // namespace

SearchPattern pattern_of_digits(std::string_view digits) {
  SearchPattern pattern;
  pattern.length = std::min(digits.size() / 2, search_pattern_limit);
  for (std::size_t byte = 0; byte < pattern.length; ++byte) {
    pattern.wildcard[byte] = wildcard_pair(digits, byte);
    if (!pattern.wildcard[byte]) pattern.bytes[byte] = byte_value(digits, byte);
  }
  return pattern;
}

std::string search_status_text(bool hex_field) {
  static constexpr std::array<std::string_view, 3> scopes = {"Arg  ", "File ", "Block"};
  std::string text = "[";
  text += status_values.search_backward ? "Backward" : "Forward ";
  text += '\a';
  text += scopes[std::min<std::size_t>(status_values.search_scope, 2)];
  text += '\a';
  text += hex_field ? "Case  " : "noCase";
  text += '\a';
  text += (current_file().code_page.parity & 1) != 0 ? "Odd " : "Even";
  text += ']';
  return text;
}

namespace {

void draw_status(const PatternFieldRows& form, bool hex_field) {
  const std::string text = search_status_text(hex_field);
  const std::uint8_t frame = palette_colour(palette_index::dialog_window);
  const std::uint8_t marked = palette_colour(palette_index::input_field);
  const auto shown = static_cast<int>(text.size()) - 3;  // the colour switches take no cell
  int column = form.status_column - shown / 2;
  bool highlight = false;
  for (const char c : text) {
    if (c == '\a') {
      highlight = !highlight;
      continue;
    }
    put_text_attr(form.status_row, column++, std::string_view(&c, 1), 1, highlight ? marked : frame);
  }
}

// The cursor's column in its field: three a byte in the hexadecimal field, one a byte in the
// character field, or with UTF-8 chosen the cells of the characters before it.
int cursor_column(const FieldEdit& e) {
  if (e.hex_field) return static_cast<int>((e.cursor / 2) * 3 + e.cursor % 2);
  if (e.utf8) return system_text_width(pattern_text(std::string_view(e.digits).substr(0, e.cursor)));
  return static_cast<int>(e.cursor / 2);
}

void draw_edited_fields(const PatternFieldRows& form, const FieldEdit& e) {
  draw_pattern_fields(form, e.digits, e.hex_field, true);
  if (form.status_row >= 0) draw_status(form, e.hex_field);
  const int row = e.hex_field ? form.hex_row : form.character_row;
  const int column = cursor_column(e);
  set_cursor_position(row, form.field_column + std::min(column, field_width - 1));
  set_cursor_size(e.insert);
  set_cursor_visible(true);
}

void step_scope() {
  const int files = command_line_file_count();
  std::uint8_t scope = status_values.search_scope;
  scope = scope == scope_all_files ? scope_file : scope == scope_file ? scope_block : scope_all_files;
  if (scope == scope_all_files && files < 2) scope = scope_file;
  status_values.search_scope = scope;
}

void toggle_parity() {
  CodePageRecord& record = current_file().code_page;
  set_code_page_record(record, record.table_index, static_cast<std::uint32_t>(record.code_page), record.parity ^ 1);
}

// One key in the field editor; the keys that end the editing say how.
FieldEnd field_key(FieldEdit& e, std::uint16_t code, bool search_field, int history) {
  if ((code >= 0x20 && code < 0x100) || code == key::typed_text) {
    type_key(e, code);
    return FieldEnd::editing;
  }
  e.only_characters = false;
  switch (code) {
    case key::enter: return FieldEnd::confirmed;
    case key::esc: return FieldEnd::cancelled;
    case key::f5: return FieldEnd::went_to_hit;
    case key::alt_slash: type_wildcard(e, search_field); return FieldEnd::editing;
    case key::tab:
    case key::up:
    case key::down:
      if (!e.single_field) e.hex_field = !e.hex_field;
      break;
    case key::ctrl_up: e.hex_field = false; break;
    case key::ctrl_down: e.hex_field = !e.single_field; break;
    case key::backspace:
      if (e.cursor > 0) delete_character(e, byte_before_cursor(e));
      break;
    case key::del: delete_character(e, e.cursor_byte()); break;
    case key::alt_x:
    case key::ctrl_end: e.digits.resize(std::min(e.digits.size(), (e.cursor + 1) / 2 * 2)); break;
    case key::pgup: e.digits.clear(); break;
    case key::home: e.cursor = 0; break;
    case key::end: e.cursor = e.digits.size(); break;
    case key::left:
      e.cursor = e.hex_field ? e.cursor - std::min(e.cursor, std::size_t{1}) : e.cursor == 0 ? 0 : 2 * byte_before_cursor(e);
      break;
    case key::right:
      e.cursor = std::min(e.digits.size(), e.cursor + (e.hex_field ? 1 : 2 * e.character_length()));
      break;
    case key::ins: e.insert = !e.insert; break;
    case key::pgdn: {
      bool hex_form = e.hex_field;
      std::string chosen;
      if (pattern_history_menu(history, chosen, hex_form, e.utf8)) {
        e.digits = chosen;
        e.cursor = e.digits.size();
      }
      break;
    }
    case key::shift_ins: paste(e, search_field); break;
    case key::shift_del: copy_field(e); break;
    case key::f1: show_help(help_topic); break;
    case key::f2: status_values.search_backward = !status_values.search_backward; break;
    case key::f4: step_scope(); break;
    case key::f6: toggle_parity(); break;
    default: error_beep(); return FieldEnd::editing;
  }
  const bool switches_field = code == key::tab || code == key::up || code == key::down || code == key::ctrl_up ||
                              code == key::ctrl_down;
  if (!switches_field) e.edited = true;
  e.cursor = std::min(e.cursor, e.digits.size());
  if (!e.hex_field) e.cursor = 2 * (e.utf8 ? utf8_start_of(e.digits, e.cursor / 2) : e.cursor / 2);
  return FieldEnd::editing;
}

}  // namespace

// Converts a pattern of characters to the 16-bit units of the code page; a wildcard
// character becomes a wildcard unit.
SearchPattern wide_pattern(const SearchPattern& narrow) {
  SearchPattern wide;
  const CodePageRecord& record = current_file().code_page;
  for (std::size_t i = 0; i < narrow.length && wide.length + 2 <= search_byte_limit; ++i) {
    if (narrow.wildcard[i]) {
      wide.wildcard[wide.length] = wide.wildcard[wide.length + 1] = true;
    } else {
      const std::string unit = search_bytes(std::string(1, static_cast<char>(narrow.bytes[i])), record);
      wide.bytes[wide.length] = static_cast<std::uint8_t>(unit.size() > 0 ? unit[0] : 0);
      wide.bytes[wide.length + 1] = static_cast<std::uint8_t>(unit.size() > 1 ? unit[1] : 0);
    }
    wide.length += 2;
  }
  return wide;
}

void draw_pattern_fields(const PatternFieldRows& form, std::string_view digits, bool hex_field, bool active) {
  const std::uint8_t field = palette_colour(palette_index::input_field);
  const std::uint8_t idle = palette_colour(palette_index::dialog_window);
  fill_cells(form.character_row, form.field_column, field_width, 0xB0, active && !hex_field ? field : idle);
  if (utf8_mode()) {
    put_system_text(form.character_row, form.field_column, pattern_text(digits), field_width);
  } else {
    put_text(form.character_row, form.field_column, character_field_text(digits), field_width);
  }
  if (form.single_field) return;
  fill_cells(form.hex_row, form.field_column, field_width, 0xB0, active && hex_field ? field : idle);
  put_text(form.hex_row, form.field_column, hex_field_text(digits), field_width);
}

FieldEnd edit_pattern_field(const PatternFieldRows& form, std::string& digits, bool& hex_field, bool search_field,
                            int history) {
  FieldEdit e;
  e.single_field = form.single_field;
  e.utf8 = utf8_mode();
  e.hex_field = !form.single_field && hex_field;
  e.digits = digits;
  e.cursor = e.digits.size();
  if (!e.hex_field) e.cursor -= e.cursor % 2;
  FieldEnd end = FieldEnd::editing;
  while (end == FieldEnd::editing) {
    draw_edited_fields(form, e);
    end = field_key(e, read_key(&search_bar), search_field, history);
  }
  hide_cursor();
  draw_pattern_fields(form, e.digits, e.hex_field, false);
  digits = e.digits;
  hex_field = e.hex_field;
  return end;
}

void preset_field_flag(int mode) {
  if (!search_settings.field_chosen) search_settings.hex_field = mode != text_view_mode;
}

WindowPlace open_pattern_window(std::span<const std::string_view> lines, int width) {
  save_cursor();
  open_window(static_cast<int>(lines.size()), width, {}, {}, lines, 'L', palette_colour(palette_index::dialog_window), 0);
  return newest_window();
}

bool single_field_form(int mode) { return utf16_mode() && mode != decode_view_mode; }

SearchPattern remember_pattern(int history, std::string_view digits) {
  const SearchPattern typed = pattern_of_digits(digits);
  std::array<std::uint8_t, search_byte_limit> mask{};
  for (std::size_t i = 0; i < typed.length; ++i) mask[i] = typed.wildcard[i] ? 1 : 0;
  add_pattern_to_history(history, std::span<const std::uint8_t>(typed.bytes.data(), typed.length),
                         std::span<const std::uint8_t>(mask.data(), typed.length));
  return typed;
}

void store_search_pattern(std::string_view digits, bool hex_field, bool single_field) {
  SearchPattern typed = remember_pattern(search_history, digits);
  search_settings.typed_digits = digits;
  if (single_field) typed = wide_pattern(typed);
  search_settings.pattern = typed;
  search_settings.hex_field = hex_field;
  search_settings.field_chosen = true;
  prepare_pattern();
}

SearchWindowEnd search_dialog(int mode) {
  const bool single_field = single_field_form(mode);
  preset_field_flag(mode);
  std::string digits = search_settings.typed_digits;
  bool hex_field = search_settings.hex_field;

  const std::array<std::string_view, 3> two_fields = {"ASCII:", "", "  Hex:"};
  const std::array<std::string_view, 1> one_field = {" Unic:"};
  const WindowPlace place = open_pattern_window(single_field ? std::span<const std::string_view>(one_field)
                                                             : std::span<const std::string_view>(two_fields),
                                                window_width);
  const PatternFieldRows form = pattern_rows(place, 0, single_field);
  const FieldEnd end = edit_pattern_field(form, digits, hex_field, true, search_history);
  close_window();
  restore_cursor();

  if (end == FieldEnd::went_to_hit) {
    if (current_file().search_hit.empty()) return SearchWindowEnd::cancelled;
    push_key(return_to_hit_key);
    return SearchWindowEnd::went_to_hit;
  }
  if (end != FieldEnd::confirmed || digits.empty()) return SearchWindowEnd::cancelled;
  store_search_pattern(digits, hex_field, single_field);
  return SearchWindowEnd::confirmed;
}

PatternFieldRows pattern_rows(const WindowPlace& place, int first_line, bool single_field) {
  PatternFieldRows rows;
  rows.character_row = place.top + 2 + first_line;
  rows.hex_row = rows.character_row + 2;
  rows.field_column = place.left + 4 + field_column_offset;
  rows.status_row = first_line == 0 ? place.top + 1 : -1;
  rows.status_column = place.left + place.width / 2;
  rows.single_field = single_field;
  return rows;
}



}  // namespace vorn
