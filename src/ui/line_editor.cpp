#include "ui/line_editor.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/cp866_unicode.h"
#include "platform/utf8_text.h"
#include "records/settings.h"
#include "expressions/number_reader.h"
#include "platform/clipboard.h"
#include "ui/calculator_result.h"
#include "ui/format_text.h"
#include "ui/help_viewer.h"
#include "ui/input_history.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/messages.h"

namespace vorn {

LineEditorHooks line_editor_hooks;

std::uint8_t editor_display_char(std::uint8_t byte) {
  return line_editor_hooks.display_char != nullptr ? line_editor_hooks.display_char(byte) : byte;
}

std::uint8_t editor_keyboard_char(std::uint8_t character) {
  return line_editor_hooks.keyboard_char != nullptr ? line_editor_hooks.keyboard_char(character) : character;
}

std::string typed_utf8(std::uint16_t code) {
  if (code < 0x80) return std::string(1, static_cast<char>(code));
  std::string bytes;
  append_utf8(bytes, code == key::typed_text ? typed_character() : cp866_to_unicode(static_cast<std::uint8_t>(code)));
  return bytes;
}

namespace {

// The fill character of the empty cells of a field.
constexpr std::uint8_t field_fill = 0xB0;

// The state of one editing: the text, the cursor c and the scroll s of the field.
struct Edit {
  std::string& text;
  int width;
  int max_length;
  std::uint32_t flags;
  bool translated;  // the display translation stays on while editing
  int cursor = 0;
  int scroll = 0;
  bool typed = false;   // a key was read (or the field continues an earlier editing)
  bool insert = false;  // insert mode, else overwrite
  int length() const { return static_cast<int>(text.size()); }
  bool has(std::uint32_t flag) const { return (flags & flag) != 0; }
  bool utf8() const { return has(edit_flag::utf8_text); }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

// Where the character after the one at `at` starts: the next byte, or in UTF-8 text past the
// character's bytes.
int next_character(const Edit& e, int at) {
  if (at >= e.length()) return e.length();
  if (!e.utf8()) return at + 1;
  return at + static_cast<int>(utf8_step(e.bytes().subspan(static_cast<std::size_t>(at))));
}

// Where the character before `at` starts.
int previous_character(const Edit& e, int at) {
  if (at <= 0) return 0;
  if (!e.utf8()) return at - 1;
  return static_cast<int>(utf8_character_start(e.bytes(), static_cast<std::size_t>(at - 1)));
}

// The start of the character that holds byte `at` (a scroll position must not cut one).
int character_start(const Edit& e, int at) {
  if (!e.utf8() || at >= e.length()) return at;
  return static_cast<int>(utf8_character_start(e.bytes(), static_cast<std::size_t>(at)));
}

// The display translation of the views is off while editing unless the record keeps it; it
// comes on again at the end whichever way the editing ends.
struct TranslationPause {
  explicit TranslationPause(bool keep) {
    if (!keep && line_editor_hooks.suspend_translation != nullptr) line_editor_hooks.suspend_translation();
  }
  ~TranslationPause() {
    if (line_editor_hooks.resume_translation != nullptr) line_editor_hooks.resume_translation();
  }
  TranslationPause(const TranslationPause&) = delete;
  TranslationPause& operator=(const TranslationPause&) = delete;
};

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign_or_point(char c) { return c == '+' || c == '-' || c == '.'; }
bool is_suffix(char c) { return c == 't' || c == 'T' || c == 'h' || c == 'H' || c == '%'; }

std::string_view first_character_set(std::uint32_t flags) {
  const std::uint32_t index = flags & edit_flag::first_set_mask;
  return index < std::size(first_character_sets) ? first_character_sets[index] : std::string_view{};
}

bool in_first_set(const Edit& e, char c) { return first_character_set(e.flags).find(c) != std::string_view::npos; }

bool ends_in_t(const Edit& e) { return !e.text.empty() && (e.text.back() == 't' || e.text.back() == 'T'); }

// --- the view of the field ---

void keep_cursor_visible(Edit& e) {
  e.cursor = std::min(e.cursor, e.length());
  if (e.max_length <= e.width) return;
  if (e.cursor >= e.width + e.scroll) e.scroll = e.cursor - e.width + 1;
  if (e.cursor < e.scroll) e.scroll = e.cursor;
  e.scroll = character_start(e, e.scroll);
}

// The cells of the field before the cursor.
int cursor_cells(const Edit& e) {
  if (!e.utf8()) return e.cursor - e.scroll;
  return system_text_width(std::string_view(e.text).substr(static_cast<std::size_t>(e.scroll),
                                                           static_cast<std::size_t>(e.cursor - e.scroll)));
}

void draw_field(int row, int column, const Edit& e, std::uint8_t attr) {
  fill_cells(row, column, e.width, field_fill, attr);
  std::string shown = e.text.substr(std::min<std::size_t>(e.scroll, e.text.size()));
  if (e.translated) {
    for (char& c : shown) c = static_cast<char>(editor_display_char(static_cast<std::uint8_t>(c)));
  }
  if (e.utf8()) {
    put_system_text(row, column, shown, e.width);
  } else {
    put_text(row, column, shown, e.width);
  }
  if (e.max_length <= e.width) return;
  put_char(row, column - 1, e.scroll > 0 ? '<' : ' ');
  put_char(row, column + e.width, e.length() > e.scroll + e.width ? '>' : ' ');
}

// --- typing ---

bool only_chars(std::string_view text, bool (*allowed)(char)) { return std::all_of(text.begin(), text.end(), allowed); }
bool decimal_or_sign(char c) { return is_decimal_digit(c) || is_sign_or_point(c); }
bool hex_or_sign(char c) { return is_hex_digit(c) || is_sign_or_point(c); }

bool suffix_allowed(const Edit& e, char k) {
  const std::string_view before = std::string_view(e.text).substr(0, static_cast<std::size_t>(e.cursor));
  switch (k) {
    case '%':
      return e.has(edit_flag::percent_suffix) && e.cursor >= 1 && e.cursor <= 4 && only_chars(before, decimal_or_sign);
    case 't':
    case 'T':
      return e.has(edit_flag::t_suffix) && only_chars(before, decimal_or_sign);
    case 'h':
    case 'H':
      return e.has(edit_flag::h_suffix) && only_chars(before, hex_or_sign);
    default:
      return false;
  }
}

// A suffix is appended after a digit at the end or replaces a suffix under the cursor; the text
// then ends after it. False when `k` is not taken as a suffix here.
bool type_suffix(Edit& e, char k) {
  if (!suffix_allowed(e, k)) return false;
  const bool append = e.cursor == e.length() && e.length() < e.max_length && !e.text.empty() &&
                      is_hex_digit(e.text.back());
  const bool replace = e.cursor < e.length() && is_suffix(e.text[static_cast<std::size_t>(e.cursor)]);
  if (!append && !replace) return false;
  e.text.resize(static_cast<std::size_t>(e.cursor));
  e.text += k;
  ++e.cursor;
  return true;
}

// '$': the calculator's last result in hexadecimal with an 'h', after a leading sign or prefix.
void type_calculator_result(Edit& e) {
  std::string head;
  if (!e.text.empty() && !is_hex_digit(e.text.front())) head = e.text.front();
  std::array<char, 24> digits{};
  if (e.max_length < 16) {
    std::snprintf(digits.data(), digits.size(), "%08" PRIX32, static_cast<std::uint32_t>(calculator_result.value));
  } else {
    std::snprintf(digits.data(), digits.size(), "%016" PRIX64, calculator_result.value);
  }
  e.text = (head + digits.data() + "h").substr(0, static_cast<std::size_t>(e.max_length));
  e.cursor = e.length();
}

bool character_accepted(const Edit& e, char k) {
  if (e.has(edit_flag::any_character)) return true;
  if (ends_in_t(e)) {
    if (is_decimal_digit(k)) return true;
  } else if (is_hex_digit(k)) {
    return true;
  }
  return e.cursor == 0 && in_first_set(e, k);
}

bool field_full(const Edit& e) { return e.length() >= e.max_length && (e.insert || e.cursor >= e.max_length); }

void put_character(Edit& e, char k) {
  const auto at = static_cast<std::size_t>(e.cursor);
  if (e.insert) {
    if (e.length() < e.max_length) e.text.insert(at, 1, k);
  } else if (e.cursor < e.max_length) {
    if (at < e.text.size()) {
      e.text[at] = k;
    } else {
      e.text += k;
    }
  }
  ++e.cursor;
}

// The UTF-8 bytes of one character at the cursor: inserted in insert mode or at the end, else
// over the character there; refused when they would not fit whole.
bool put_utf8_character(Edit& e, std::string_view bytes) {
  const auto at = static_cast<std::size_t>(e.cursor);
  const std::size_t replaced = e.insert ? 0 : static_cast<std::size_t>(next_character(e, e.cursor) - e.cursor);
  if (e.text.size() - replaced + bytes.size() > static_cast<std::size_t>(e.max_length)) return false;
  e.text.replace(at, replaced, bytes);
  e.cursor = static_cast<int>(at + bytes.size());
  return true;
}

void start_typing(Edit& e) {
  if (e.typed) return;
  e.text.clear();
  e.cursor = 0;
}

void type_key(Edit& e, std::uint16_t code) {
  if (e.utf8() && (code == key::typed_text || !key::is_extended(code))) {
    start_typing(e);
    put_utf8_character(e, typed_utf8(code));
    return;
  }
  if (key::is_extended(code)) return;
  const char k = static_cast<char>(code);
  start_typing(e);
  if (k == '$' && e.has(edit_flag::dollar_result)) {
    type_calculator_result(e);
    return;
  }
  if (type_suffix(e, k)) return;
  if (character_accepted(e, k)) put_character(e, k);
}

// --- the clipboard ---

// A pasted text is taken when the field takes any text, or when it reads as one number.
bool pasted_text_accepted(const Edit& e, std::string_view text) {
  if (text.empty() || e.has(edit_flag::any_character)) return true;
  std::size_t start = 0;
  if (!is_hex_digit(text.front())) {
    if (!in_first_set(e, text.front())) return false;
    start = 1;
  }
  const std::string_view number = text.substr(start);
  std::uint64_t value = 0;
  const auto end = parse_number(number, value, 16);
  if (!end || *end == 0) return false;
  return std::all_of(number.begin() + static_cast<std::ptrdiff_t>(*end), number.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// UTF-8 text goes in character by character, as typed, up to the first that does not fit.
void paste_utf8(Edit& e) {
  const std::string pasted = paste_text_from_clipboard();
  if (pasted.empty()) {
    error_beep();
    return;
  }
  start_typing(e);
  for (std::size_t at = 0; at < pasted.size();) {
    const std::size_t length = utf8_step(std::span(reinterpret_cast<const std::uint8_t*>(pasted.data()) + at, pasted.size() - at));
    if (!put_utf8_character(e, std::string_view(pasted).substr(at, length))) return;
    at += length;
  }
}

void paste(Edit& e) {
  if (e.utf8()) return paste_utf8(e);
  std::string pasted = paste_from_clipboard().substr(0, static_cast<std::size_t>(e.max_length));
  if (pasted.empty()) {
    error_beep();
    return;
  }
  // Typed characters reach a field that keeps the translation through the keyboard table;
  // clipboard text takes the same table here, so that both give the same bytes.
  if (e.translated) {
    for (char& c : pasted) c = static_cast<char>(editor_keyboard_char(static_cast<std::uint8_t>(c)));
  }
  std::string copy = e.typed ? e.text : std::string();
  const int at = e.typed ? e.cursor : 0;
  const auto position = static_cast<std::size_t>(at);
  if (e.insert && copy.size() + pasted.size() <= static_cast<std::size_t>(e.max_length)) {
    copy.insert(position, pasted);
  } else {
    const std::size_t room = static_cast<std::size_t>(e.max_length) - position;
    const std::string part = pasted.substr(0, room);
    copy.replace(position, std::min(part.size(), copy.size() - position), part);
  }
  if (!pasted_text_accepted(e, copy)) {
    error_beep();
    clear_pending_keys();
    message_box(format_text("'%s'", copy.c_str()), " Invalid number ", "", 0);
    return;
  }
  e.text = copy;
  e.cursor = std::min(at + static_cast<int>(pasted.size()), e.max_length);
}

void copy_text(Edit& e) {
  const std::string copied = e.cursor == 0 ? e.text : e.text.substr(0, static_cast<std::size_t>(e.cursor));
  if (e.utf8()) {
    copy_text_to_clipboard(copied);
  } else {
    copy_to_clipboard(copied);
  }
}

// --- the editing keys ---

void delete_before_cursor(Edit& e) {
  if (e.cursor == 0) return;
  const int start = previous_character(e, e.cursor);
  e.text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(e.cursor - start));
  e.cursor = start;
}
void delete_at_cursor(Edit& e) {
  const int end = next_character(e, e.cursor);
  if (e.cursor < e.length()) e.text.erase(static_cast<std::size_t>(e.cursor), static_cast<std::size_t>(end - e.cursor));
}
void cursor_home(Edit& e) { e.cursor = 0; }
void cursor_end(Edit& e) { e.cursor = e.length(); }
void cursor_left(Edit& e) { e.cursor = previous_character(e, e.cursor); }
void cursor_right(Edit& e) { e.cursor = next_character(e, e.cursor); }
void scroll_left(Edit& e) {
  if (e.scroll == 0) return cursor_left(e);
  --e.scroll;
  cursor_left(e);
}
void scroll_right(Edit& e) {
  if (e.length() <= e.scroll + e.width) return cursor_right(e);
  ++e.scroll;
  cursor_right(e);
}
void clear_text(Edit& e) { e.text.clear(); }
void cut_at_cursor(Edit& e) { e.text.resize(static_cast<std::size_t>(e.cursor)); }
void switch_insert(Edit& e) { e.insert = !e.insert; }
void do_nothing(Edit&) {}

struct EditingKey {
  std::uint16_t key;
  void (*action)(Edit& e);
};

constexpr std::array editing_keys = {
    EditingKey{key::backspace, delete_before_cursor}, EditingKey{key::del, delete_at_cursor},
    EditingKey{key::home, cursor_home},               EditingKey{key::end, cursor_end},
    EditingKey{key::left, cursor_left},               EditingKey{key::right, cursor_right},
    EditingKey{key::ctrl_left, scroll_left},          EditingKey{key::ctrl_right, scroll_right},
    EditingKey{key::pgup, clear_text},                EditingKey{key::ctrl_end, cut_at_cursor},
    EditingKey{key::alt_x, cut_at_cursor},            EditingKey{key::ins, switch_insert},
    EditingKey{key::shift_del, copy_text},            EditingKey{key::shift_ins, paste},
    EditingKey{key::tab, do_nothing},
};

bool listed(std::span<const std::uint16_t> keys, std::uint16_t code) {
  return std::find(keys.begin(), keys.end(), code) != keys.end();
}

// PgDn: a text chosen from the history replaces the field.
void take_from_history(Edit& e, int history) {
  std::string chosen;
  if (!choose_from_history(history, chosen)) return;
  chosen.resize(std::min(chosen.size(), static_cast<std::size_t>(e.max_length)));
  for (char& c : chosen) c = static_cast<char>(editor_keyboard_char(static_cast<std::uint8_t>(c)));
  e.text = chosen;
  e.cursor = e.length();
  e.scroll = 0;
}

// F9: a name chosen in the file browser replaces the text.
void pick_file(Edit& e) {
  std::string name;
  if (line_editor_hooks.pick_file == nullptr) {
    error_beep();
    return;
  }
  if (!line_editor_hooks.pick_file(name)) return;
  e.text = name.substr(0, static_cast<std::size_t>(e.max_length));
  e.cursor = e.length();
}

void add_entered_text(const Edit& e, int history) {
  std::string entered = e.text;
  if (e.translated) {
    for (char& c : entered) c = static_cast<char>(editor_display_char(static_cast<std::uint8_t>(c)));
  }
  add_to_history(history, entered);
}

// The bar of a record without one: Help on F1 and Files on F9 where the record offers them.
Keybar default_editor_bar(const LineEditorRecord& record) {
  KeyLabels labels{};
  if (!record.help_section.empty()) labels[0] = label_number("Help");
  if (record.file_pick) labels[8] = label_number("Files");
  return compact_bar(labels);
}

constexpr int still_editing = -100;

// Acts on one key; returns the result that ends the editing, or still_editing.
int act_on_key(Edit& e, std::uint16_t code, int row, int column, LineEditorRecord& record) {
  if (listed(record.end_keys, code)) {
    record.ending_key = code;
    return edit_result::end_key;
  }
  if (listed(record.callback_keys, code) && record.callback != nullptr) {
    const int answer = record.callback(code, row, column);
    return answer == edit_keep_going ? still_editing : answer;
  }
  switch (code) {
    case key::esc:
      return edit_result::escaped;
    case key::enter:
    case key::ctrl_enter:
      add_entered_text(e, record.history);
      return code == key::enter ? edit_result::entered : edit_result::ctrl_entered;
    case key::pgdn:
      take_from_history(e, record.history);
      return still_editing;
    case key::f1:
      if (!record.help_section.empty()) show_help(record.help_section);
      return still_editing;
    case key::f9:
      if (record.file_pick) pick_file(e);
      return still_editing;
    default:
      break;
  }
  const auto entry = std::find_if(editing_keys.begin(), editing_keys.end(),
                                  [code](const EditingKey& k) { return k.key == code; });
  if (entry != editing_keys.end()) {
    entry->action(e);
  } else {
    type_key(e, code);
  }
  return still_editing;
}

}  // namespace

int edit_line(int row, int column, std::string& text, int width, int max_length, std::uint8_t attr,
              std::uint8_t attr_after, LineEditorRecord& record) {
  const bool translated = (record.flags & edit_flag::keep_translation) != 0;
  const TranslationPause pause(translated);
  if (text.size() > static_cast<std::size_t>(max_length)) text.resize(static_cast<std::size_t>(max_length));
  Edit e{text, width, max_length, record.flags, translated};
  e.cursor = record.cursor_position >= 0 ? record.cursor_position : std::max(e.length() - 1, 0);
  e.typed = record.cursor_position >= 0;
  e.insert = settings.edit_insert != 0;
  const Keybar own_bar = default_editor_bar(record);
  const Keybar* bar = record.keybar != nullptr ? record.keybar : &own_bar;
  int result = still_editing;
  while (result == still_editing) {
    keep_cursor_visible(e);
    draw_field(row, column, e, attr);
    set_cursor_position(row, column + cursor_cells(e));
    set_cursor_size(e.insert);
    const std::uint16_t code = read_key(bar);
    result = act_on_key(e, code, row, column, record);
    e.typed = true;
    // A paste longer than the field: the field takes what it holds, the rest of the paste goes
    // in one step rather than a key at a time.
    if (key_was_pasted() && field_full(e)) discard_rest_of_paste();
  }
  keep_cursor_visible(e);
  hide_cursor();
  draw_field(row, column, e, attr_after);
  flush_cells(row, column, width);
  record.cursor_position = e.cursor;
  return result;
}

}  // namespace vorn
