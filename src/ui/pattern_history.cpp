/*
 * Keeps search and replacement patterns in input histories as hexadecimal digit text and shows
 * them in a menu. pattern_digits turns bytes and wildcard flags into digits, pattern_bytes turns
 * them back, and pattern_as_characters and pattern_as_pairs give the two forms shown.
 * pattern_history_menu runs a list whose item_callback draws each entry in the current form.
 * Because the key callback gets no user data, Tab reaches switch_form through the file-wide
 * open_menu pointer, which MenuInUse sets and restores around the run.
 */
#include "ui/pattern_history.h"

#include <array>
#include <vector>

#include "console/key_codes.h"
#include "ui/input_history.h"
#include "ui/line_editor.h"
#include "ui/list_window.h"

namespace vorn {

namespace {

constexpr int pattern_menu_width = 60;

bool is_pattern_history(int history) { return valid_history(history) && history_shapes[static_cast<std::size_t>(history)].pattern; }

// A character that is not a hex digit counts as 0.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

// What the open menu shows: its entries and the form they are shown in.
struct PatternMenu {
  std::vector<std::string_view> entries;
  bool hex_form = false;
  bool utf8 = false;  // the characters are UTF-8 text: shown as the character field shows them
  std::string line;   // the text of the item drawn last
};
PatternMenu* open_menu = nullptr;

// Rebuilds menu.line on each call; the list uses the returned text before asking for the next
// item, which overwrites it.
const char* menu_item(int index, void* data) {
  auto& menu = *static_cast<PatternMenu*>(data);
  const std::string_view digits = menu.entries[static_cast<std::size_t>(index)];
  if (menu.hex_form) {
    menu.line = pattern_as_pairs(digits);
  } else {
    menu.line = menu.utf8 ? pattern_bytes(digits) : pattern_as_characters(digits);
  }
  return menu.line.c_str();
}

// Makes `menu` the one Tab switches while it runs.
struct MenuInUse {
  PatternMenu* outer;
  // Saves the pointer it replaces and puts it back on destruction, so nested menus each switch
  // their own form.
  explicit MenuInUse(PatternMenu& menu) : outer(open_menu) { open_menu = &menu; }
  ~MenuInUse() { open_menu = outer; }
  MenuInUse(const MenuInUse&) = delete;
  MenuInUse& operator=(const MenuInUse&) = delete;
};

int switch_form(std::uint16_t, int, int) {
  open_menu->hex_form = !open_menu->hex_form;
  // Keeping the list running redraws every row in the new form.
  return list_keep_running;
}

constexpr std::array<std::uint16_t, 1> menu_keys = {key::tab};

}  // namespace

std::string pattern_digits(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> wildcards) {
  static constexpr char digit[] = "0123456789ABCDEF";
  std::string digits;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i < wildcards.size() && wildcards[i] != 0) {
      digits += "??";
    } else {
      digits += digit[bytes[i] >> 4];
      digits += digit[bytes[i] & 0x0F];
    }
  }
  return digits;
}

void add_pattern_to_history(int history, std::span<const std::uint8_t> bytes,
                            std::span<const std::uint8_t> wildcards) {
  if (!is_pattern_history(history)) return;
  // The pattern is capped at 20 bytes before it becomes digits.
  add_to_history(history, pattern_digits(bytes.first(std::min<std::size_t>(bytes.size(), pattern_max_bytes)), wildcards));
}

std::string pattern_bytes(std::string_view digits) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    // Pairs are read two digits at a time, a trailing odd digit is ignored, and a pair starting
    // with '?' becomes '?'.
    bytes += digits[i] == '?' ? '?' : static_cast<char>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1]));
  }
  return bytes;
}

std::string pattern_as_characters(std::string_view digits) {
  std::string text = pattern_bytes(digits);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only non-wildcard bytes go through the display translation; digits[2 * i] is the first digit
    // of byte i's pair.
    if (digits[2 * i] != '?') text[i] = static_cast<char>(editor_display_char(static_cast<std::uint8_t>(text[i])));
  }
  return text;
}

std::string pattern_as_pairs(std::string_view digits) {
  std::string text;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    if (i > 0) text += ' ';
    text += digits.substr(i, 2);
  }
  return text;
}

bool pattern_history_menu(int history, std::string& digits, bool& hex_form, bool utf8) {
  if (!is_pattern_history(history)) return false;
  // `hex_form` is left untouched when the history is not a pattern history.
  PatternMenu menu{history_entries(history), hex_form, utf8, {}};
  ListRecord list;
  list_initialise(list, " History ", pattern_menu_width);
  list.system_text = utf8;
  list_set_items(list, static_cast<int>(menu.entries.size()));
  list.item_callback = menu_item;
  list.user_data = &menu;
  list.callback_keys = menu_keys;
  list.key_callback = switch_form;
  const MenuInUse in_use(menu);
  const int chosen = run_menu(list);
  // Written back even on Esc, so the form last shown carries over.
  hex_form = menu.hex_form;
  if (chosen < 0 || chosen >= static_cast<int>(menu.entries.size())) return false;
  digits = menu.entries[static_cast<std::size_t>(chosen)];
  return true;
}

}  // namespace vorn
