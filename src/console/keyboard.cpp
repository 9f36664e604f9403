#include "console/keyboard.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/key_tables.h"
#include "console/screen.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "records/settings.h"

namespace vorn {

std::uint32_t modifier_state = 0;

namespace {

// A counted stack of key codes; pushes beyond its capacity are ignored.
struct KeyStack {
  std::array<std::uint16_t, pending_key_capacity> keys{};
  int count = 0;
  void push(std::uint16_t code) {
    if (count < pending_key_capacity) keys[static_cast<std::size_t>(count++)] = code;
  }
  std::uint16_t pop() { return keys[static_cast<std::size_t>(--count)]; }
};

KeyStack pending_keys;
std::uint16_t held_view_key = 0;  // a view key read before the file's change was taken in
std::uint16_t handed_on_key = 0;  // a key that closed a notice, for the next reader
KeyStack nav_record;
int calculator_depth = 0;
// The event of the navigation key read last, while it is the last key read: its auto-repeat
// waiting behind it is dropped.
std::optional<KeyEvent> repeating_navigation;
char32_t last_typed_character = 0;  // the character of the last key::typed_text read

constexpr std::uint32_t alt_bits = control_key::left_alt | control_key::right_alt;
constexpr std::uint32_t ctrl_bits = control_key::left_ctrl | control_key::right_ctrl;
constexpr std::uint16_t not_a_key = 0xFF;

constexpr std::array<std::uint16_t, 14> shift_navigation_keys = {
    key::home, key::up, key::pgup, key::left, key::right, key::end, key::down, key::pgdn,
    key::ctrl_left, key::ctrl_right, key::ctrl_end, key::ctrl_pgdn, key::ctrl_home, key::ctrl_pgup};

bool is_shift_navigation(std::uint16_t code) {
  return std::ranges::find(shift_navigation_keys, code) != shift_navigation_keys.end();
}

// With Num Lock on and no other modifier, the keypad keys give the console's characters.
bool keypad_gives_characters(const KeyEvent& event) {
  return (modifier_state & 0x3F) == control_key::num_lock && event.scan_code >= 0x47 &&
         event.scan_code <= 0x53;
}

std::optional<KeyCell> table_cell(const KeyEvent& event) {
  if (keypad_gives_characters(event)) return std::nullopt;
  const auto entry = key_table_entry(event.scan_code, (modifier_state & control_key::enhanced) != 0);
  if (!entry) return std::nullopt;
  KeyLayer layer = KeyLayer::plain;
  if (alt_held()) layer = KeyLayer::alt;
  else if (ctrl_held()) layer = KeyLayer::ctrl;
  else if (shift_held()) layer = KeyLayer::shift;
  return (*entry)[static_cast<std::size_t>(layer)];
}

std::uint16_t translate(const KeyEvent& event) {
  if (event.virtual_key >= 0xA6 && event.virtual_key <= 0xB9) return 0;
  const auto cell = table_cell(event);
  if (!event.key_down) return 0;
  if (event.virtual_key >= 0x10 && event.virtual_key <= 0x12) return 0;
  if (cell && cell->counts()) return key::extended(cell->code);
  const std::uint8_t c = event.character;
  const auto scan = static_cast<std::uint8_t>(event.scan_code);
  if (c == 0 && event.text != 0) return key::typed_text;
  if (c == 0) return scan == 0 ? 0 : key::extended(scan);
  // 0xE0 is the extended-key prefix, except for the letter typed on the key with scan 0x23.
  if (c == 0xE0 && scan != 0x23 && scan != 0) return key::extended(scan);
  return c;
}

// Waits for the next key event, following a change of the console size on the way.
KeyEvent next_key_event() {
  ConsoleBackend& backend = console_backend();
  for (;;) {
    if (backend.take_resize()) follow_console_resize();
    const KeyEvent event = backend.read_event();
    if (event.virtual_key != not_a_key) return event;
  }
}

// Variant of a function-key code and the key's index 0..11, or nothing for other codes.
struct FunctionKey {
  BarVariant variant;
  int index;
};

std::optional<FunctionKey> function_key_of(std::uint16_t code) {
  if (!key::is_extended(code)) return std::nullopt;
  const int e = code & 0xFF;
  if (e >= 0x3B && e <= 0x44) return FunctionKey{BarVariant::plain, e - 0x3B};
  if (e >= 0x54 && e <= 0x5D) return FunctionKey{BarVariant::shift, e - 0x54};
  if (e >= 0x5E && e <= 0x67) return FunctionKey{BarVariant::ctrl, e - 0x5E};
  if (e >= 0x68 && e <= 0x71) return FunctionKey{BarVariant::alt, e - 0x68};
  if (e >= 0x85 && e <= 0x8C) {
    constexpr std::array<BarVariant, 4> variants = {BarVariant::plain, BarVariant::shift,
                                                    BarVariant::ctrl, BarVariant::alt};
    return FunctionKey{variants[static_cast<std::size_t>((e - 0x85) / 2)], 10 + (e - 0x85) % 2};
  }
  return std::nullopt;
}

bool function_key_refused(BarChoice bar, std::uint16_t code) {
  if (bar.default_only) return false;
  const auto fkey = function_key_of(code);
  if (!fkey) return false;
  if (!bar.record) return true;
  if (!console_hooks.function_key_available) return false;
  return !console_hooks.function_key_available(*bar.record, fkey->variant, fkey->index);
}

void draw_bar(const Keybar* bar, BarVariant variant) {
  if (console_hooks.draw_bar) console_hooks.draw_bar(bar, variant);
}

BarVariant variant_of_held_modifier() {
  if (ctrl_held()) return BarVariant::ctrl;
  if (alt_held()) return BarVariant::alt;
  if (shift_held()) return BarVariant::shift;
  return BarVariant::plain;
}

// Shows the bar for the modifiers held now (with Ctrl and Alt: the information screen).
void show_bar_for_modifiers(BarChoice bar) {
  if (bar.default_only) {
    draw_bar(nullptr, BarVariant::plain);
    return;
  }
  if (ctrl_held() && alt_held()) {
    draw_bar(nullptr, BarVariant::plain);
    if (console_hooks.show_information_screen) console_hooks.show_information_screen();
    // The screen closes when one of the two is let go: the other one's layer shows at once.
    if (ctrl_held() && alt_held()) return;
  }
  draw_bar(bar.record, variant_of_held_modifier());
}

// The keys a held key's auto-repeat piles up on: the cursor keys, PgUp and PgDn, and their
// Ctrl forms.
constexpr std::array<std::uint16_t, 12> repeating_keys = {key::up,        key::down,       key::left,
                                                          key::right,     key::pgup,       key::pgdn,
                                                          key::ctrl_up,   key::ctrl_down,  key::ctrl_left,
                                                          key::ctrl_right, key::ctrl_pgup, key::ctrl_pgdn};

// Drops the copies of the navigation key just read that wait right behind it. Every other key
// waiting (characters, Enter, Esc, function keys, a paste) is kept and handled in order.
void drop_auto_repeat() {
  if (!repeating_navigation) return;
  ConsoleBackend& backend = console_backend();
  for (auto next = backend.peek_event(); next && *next == *repeating_navigation; next = backend.peek_event()) {
    backend.read_event();
  }
}

bool is_list_navigation(std::uint16_t code) {
  return code == key::home || code == key::up || code == key::pgup || code == key::end ||
         code == key::down || code == key::pgdn;
}

}  // namespace

bool alt_held() { return (modifier_state & alt_bits) != 0; }
bool ctrl_held() { return (modifier_state & ctrl_bits) != 0; }
bool shift_held() { return (modifier_state & control_key::shift) != 0; }

std::uint16_t read_raw_key() {
  std::uint16_t code = 0;
  if (pending_keys.count > 0) {
    code = pending_keys.pop();
  } else {
    const KeyEvent event = next_key_event();
    modifier_state = event.control_state;
    last_typed_character = event.text;
    // AltGr arrives as right Alt with left Ctrl: its characters count as plain characters.
    const std::uint32_t alt_gr = control_key::right_alt | control_key::left_ctrl;
    if ((modifier_state & alt_gr) == alt_gr) modifier_state &= ~alt_gr;
    code = translate(event);
    if (shift_held() && is_shift_navigation(code)) nav_record.push(code);
    repeating_navigation.reset();
    if (std::ranges::find(repeating_keys, code) != repeating_keys.end()) repeating_navigation = event;
  }
  if (code != 0 && !key::is_extended(code) && console_hooks.map_input_character)
    code = console_hooks.map_input_character(static_cast<std::uint8_t>(code));
  return code;
}

std::uint16_t read_key(BarChoice bar) {
  if (is_on(settings.discard_type_ahead)) drop_auto_repeat();
  if (console_hooks.redraw_state_field) console_hooks.redraw_state_field();
  flush_screen();
  if (handed_on_key != 0) return std::exchange(handed_on_key, 0);
  if (console_hooks.screen_shown && console_hooks.screen_shown()) return read_key(bar);
  for (;;) {
    show_bar_for_modifiers(bar);
    std::uint16_t code = read_raw_key();
    if (function_key_refused(bar, code)) {
      error_beep();
      code = 0;
    }
    code = key_filter(code);
    if (code != 0) return code;
  }
}

std::uint16_t read_view_key(BarChoice bar) {
  std::uint16_t code = std::exchange(held_view_key, 0);
  if (code == 0) {
    code = read_key(bar);
    if (console_hooks.open_file_resized && console_hooks.open_file_resized()) {
      held_view_key = code;
      return key::ctrl_f4;
    }
  }
  if (settings.search_keys == 'Y') {
    if (code == key::ctrl_f7) code = key::shift_f7;
    else if (code == key::shift_f7) code = key::ctrl_f7;
  }
  if (code != key::enter && code != key::f4) program.view_untouched = false;
  return code;
}

std::uint16_t read_list_key(BarChoice bar, ListRecord& list) {
  const std::uint16_t code = read_key(bar);
  if (is_list_navigation(code) && console_hooks.move_list) console_hooks.move_list(list, code);
  return code;
}

std::uint16_t key_filter(std::uint16_t code) {
  if (code == key::esc) ++program.escape_count;
  else if (code != 0) program.escape_count = 0;

  if (code == key::ctrl_c && ctrl_held()) exit_on_ctrl_break();
  if (alt_held()) {
    if (code == '*') return key::alt_keypad_star;
    if (code == '/' || code == 0xF0) return key::alt_slash;
  }
  if (shift_held()) {
    if (code == key::ins) return key::shift_ins;
    if (code == key::del) return key::shift_del;
  }
  if (code == key::alt_equals) {
    if (calculator_depth == 0 && console_hooks.open_calculator) {
      ++calculator_depth;
      struct Leave {
        ~Leave() { --calculator_depth; }
      } leave;
      console_hooks.open_calculator();
    }
    return 0;
  }
  return code;
}

void push_key(std::uint16_t code) { pending_keys.push(code); }
void hand_key_on(std::uint16_t code) { handed_on_key = code; }
void clear_pending_keys() { pending_keys.count = 0; }
int pending_key_count() { return pending_keys.count; }

char32_t typed_character() { return last_typed_character; }

bool key_was_pasted() { return (modifier_state & control_key::pasted) != 0; }

void discard_rest_of_paste() {
  if (key_was_pasted()) console_backend().discard_paste();
}

// Only an Esc typed is taken: the other keys typed meanwhile stay waiting, in their order, for
// when the operation is over. A pasted ESC is text, no key.
bool escape_pressed() {
  return console_backend().take_waiting([](const KeyEvent& event) {
    return event.key_down && event.character == key::esc && (event.control_state & control_key::pasted) == 0;
  });
}

void replay_navigation() {
  for (int i = nav_record.count - 1; i >= 0; --i) push_key(nav_record.keys[static_cast<std::size_t>(i)]);
  nav_record.count = 0;
}

void clear_navigation_record() { nav_record.count = 0; }

void reset_keyboard() {
  modifier_state = 0;
  pending_keys.count = 0;
  held_view_key = 0;
  handed_on_key = 0;
  nav_record.count = 0;
  calculator_depth = 0;
  repeating_navigation.reset();
  last_typed_character = 0;
}

}  // namespace vorn
