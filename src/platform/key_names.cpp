/*
 * Turns key names and whitespace-separated key scripts into the key events a console would report.
 * parse_key_script reads one token at a time and tries, in order, a modifier token, a "Resize:"
 * size, and key_name_events; quoted text goes to read_text one character at a time.
 * key_name_events strips modifier prefixes, finds the key through base_key, and press emits the
 * key-down followed by releases of the modifiers pressed only for that key. The held mask set by
 * +Alt/-Alt tokens carries from token to token and is part of the state of every later event.
 */
#include "platform/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "platform/cp866_unicode.h"
#include "platform/key_sequence_keys.h"

namespace vorn {
namespace {

// base_key matches these names ignoring case; num_lock_off keeps Num Lock out of the state press
// builds, so these keypad keys move rather than type.
struct NamedKey {
  std::string_view name;
  KeyIdentity key;
  bool num_lock_off = false;  // a keypad key that moves rather than types
};

const std::array<NamedKey, 31> named_keys = {{
    {"Esc", keys::escape},
    {"Enter", keys::enter},
    {"Backspace", keys::backspace},
    {"Tab", keys::tab},
    {"Space", keys::space},
    {"Ins", keys::insert},
    {"Del", keys::del},
    {"Home", keys::home},
    {"End", keys::end},
    {"PgUp", keys::page_up},
    {"PgDn", keys::page_down},
    {"Up", keys::up},
    {"Down", keys::down},
    {"Left", keys::left},
    {"Right", keys::right},
    {"Keypad-*", keys::keypad_multiply},
    {"Keypad--", keys::keypad_subtract},
    {"Keypad-+", keys::keypad_add},
    {"Keypad-/", keys::keypad_divide},
    {"Keypad-Enter", keys::keypad_enter},
    {"Keypad-.", keys::keypad_decimal},
    {"Keypad-Home", keypad_navigation(keys::home), true},
    {"Keypad-End", keypad_navigation(keys::end), true},
    {"Keypad-PgUp", keypad_navigation(keys::page_up), true},
    {"Keypad-PgDn", keypad_navigation(keys::page_down), true},
    {"Keypad-Up", keypad_navigation(keys::up), true},
    {"Keypad-Down", keypad_navigation(keys::down), true},
    {"Keypad-Left", keypad_navigation(keys::left), true},
    {"Keypad-Right", keypad_navigation(keys::right), true},
    {"Keypad-Ins", keypad_navigation(keys::insert), true},
    {"Keypad-Del", keypad_navigation(keys::del), true},
}};

struct Modifier {
  std::string_view name;
  std::uint32_t state;
  KeyIdentity key;
};

// press releases modifiers in this array's order: Ctrl, then Alt, then Shift.
const std::array<Modifier, 3> modifiers = {{
    {"Ctrl", control_key::left_ctrl, keys::left_ctrl},
    {"Alt", control_key::left_alt, keys::left_alt},
    {"Shift", control_key::shift, keys::left_shift},
}};

// The key of a name without modifiers, and whether Shift is part of it (capitals, symbols).
struct BaseKey {
  KeyIdentity key;
  bool shifted = false;
  bool num_lock_off = false;
  bool text_only = false;  // a character no key of the US layout types: only its CP866 byte,
  std::uint8_t character = 0;
  char32_t text = 0;  // or its Unicode code where CP866 has none
};

// ranges::equal also compares lengths, so a name never matches a longer or shorter one.
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The first Unicode character of UTF-8 text and its length in bytes; nothing when malformed.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8(std::string_view text) {
  // Example: "é" is C3 A9; C3 gives length 2 and code 0x03, then A9 adds 0x29, giving (3 << 6) |
  // 0x29 = 0xE9. A lead byte from 0x80 to 0xBF gives nothing.
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t code = lead;
  if (lead >= 0xF0) { length = 4; code = lead & 0x07; }
  else if (lead >= 0xE0) { length = 3; code = lead & 0x0F; }
  else if (lead >= 0xC0) { length = 2; code = lead & 0x1F; }
  else if (lead >= 0x80) return std::nullopt;
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  return std::pair{code, length};
}

std::optional<BaseKey> character_key(char32_t code) {
  // ASCII control codes have no typed key here, so they fall through to the nothing below.
  if (const auto typed = key_for_ascii(code)) return BaseKey{typed->key, typed->shifted};
  if (code < 0x80) return std::nullopt;
  const int byte = typed_cp866(code);
  // A negative result means CP866 has no such character, so the event carries the Unicode code
  // instead.
  if (byte < 0) return BaseKey{{}, false, false, true, 0, code};
  if (byte == 0) return std::nullopt;
  return BaseKey{{}, false, false, true, static_cast<std::uint8_t>(byte)};
}

std::optional<BaseKey> base_key(std::string_view name) {
  for (const NamedKey& named : named_keys)
    if (same_name(named.name, name)) return BaseKey{named.key, false, named.num_lock_off};
  // The digits must run to the end and fall in 1..12: "F1x" and "F13" fail, and a lone "F" is too
  // short and becomes the letter key.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int number = 0;
    const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    if (error == std::errc{} && end == name.data() + name.size() && number >= 1 && number <= 12)
      return BaseKey{function_key(number)};
  }
  if (name.size() == 8 && same_name(name.substr(0, 7), "Keypad-") && name[7] >= '0' && name[7] <= '9')
    return BaseKey{keypad_digit(name[7] - '0')};
  const auto decoded = decode_utf8(name);
  // The whole name must be a single character; "ab" names nothing.
  if (decoded && decoded->second == name.size()) return character_key(decoded->first);
  return std::nullopt;
}

KeyEvent modifier_event(const Modifier& modifier, std::uint32_t state, bool key_down) {
  return key_event(modifier.key, state | control_key::num_lock, key_down);
}

// The events of a base key pressed with `pressed` modifiers on top of the `held` ones: the
// key, then the release of every modifier that is not held.
std::vector<KeyEvent> press(const BaseKey& base, std::uint32_t pressed, std::uint32_t held) {
  // A text-only character has no key to hold modifiers with, so only the held ones are kept and no
  // releases follow.
  if (base.text_only) return {KeyEvent{true, 0, 0, base.character, held | control_key::num_lock, base.text}};
  // Shift is implied only without Ctrl or Alt: "!" is pressed with Shift and followed by a Shift
  // release.
  if (base.shifted && (pressed & (control_key::left_ctrl | control_key::left_alt)) == 0)
    pressed |= control_key::shift;
  std::uint32_t state = pressed | held;
  if (!base.num_lock_off) state |= control_key::num_lock;
  std::vector<KeyEvent> events = {key_event(base.key, state)};
  // Example, "Ctrl-Alt-Del" with nothing held: Del down with Ctrl, Alt and Num Lock, then Ctrl up
  // with Alt and Num Lock, then Alt up with Num Lock alone. Held modifiers stay down.
  for (const Modifier& modifier : modifiers) {
    if ((pressed & modifier.state) == 0 || (held & modifier.state) != 0) continue;
    state &= ~modifier.state;
    events.push_back(modifier_event(modifier, state & ~control_key::enhanced, false));
  }
  return events;
}

std::optional<char32_t> lower_letter(char32_t code) {
  if (code >= 'A' && code <= 'Z') return code + ('a' - 'A');
  return std::nullopt;
}

bool read_modifier_token(std::string_view token, std::uint32_t& held, std::vector<KeyScriptStep>& steps) {
  // A lone "+" or "-" fails here and is then read as a character key; "+Foo" also fails and ends
  // up as a script error.
  if (token.size() < 2 || (token[0] != '+' && token[0] != '-')) return false;
  const bool down = token[0] == '+';
  for (const Modifier& modifier : modifiers) {
    if (!same_name(modifier.name, token.substr(1))) continue;
    held = down ? held | modifier.state : held & ~modifier.state;
    steps.emplace_back(modifier_event(modifier, held, down));
    return true;
  }
  return false;
}

// One character with no key fails the whole quoted text; steps already added are kept in the list.
bool read_text(std::string_view text, std::uint32_t held, std::vector<KeyScriptStep>& steps) {
  while (!text.empty()) {
    const auto decoded = decode_utf8(text);
    if (!decoded) return false;
    const auto base = character_key(decoded->first);
    if (!base) return false;
    for (const KeyEvent& event : press(*base, 0, held)) steps.emplace_back(event);
    text.remove_prefix(decoded->second);
  }
  return true;
}

}  // namespace

std::optional<std::vector<KeyEvent>> key_name_events(std::string_view name, std::uint32_t held) {
  std::uint32_t pressed = 0;
  // The scan repeats until no prefix matches, so prefixes may come in any order or repeat.
  // Requiring characters after the dash makes "Alt-" alone unknown, while "Ctrl--" is Ctrl with
  // the minus key.
  for (bool found = true; found;) {
    found = false;
    for (const Modifier& modifier : modifiers) {
      const std::size_t length = modifier.name.size() + 1;
      if (name.size() > length && name[length - 1] == '-' && same_name(name.substr(0, length - 1), modifier.name)) {
        pressed |= modifier.state;
        name.remove_prefix(length);
        found = true;
      }
    }
  }
  auto base = base_key(name);
  if (!base) return std::nullopt;
  // With Ctrl or Alt a letter names its key, whatever its case.
  if (pressed & (control_key::left_ctrl | control_key::left_alt)) {
    // Lowering the letter keeps character_key from implying Shift, so "Ctrl-A" and "Ctrl-a" give
    // the same events.
    if (const auto decoded = decode_utf8(name); decoded && decoded->second == name.size())
      if (const auto lower = lower_letter(decoded->first)) base = character_key(*lower);
  }
  return press(*base, pressed, held);
}

KeyScript parse_key_script(std::string_view script) {
  KeyScript result;
  std::uint32_t held = 0;
  std::size_t position = 0;
  const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (position < script.size()) {
    if (is_space(script[position])) {
      ++position;
      continue;
    }
    std::size_t end = position;
    // A quote followed by whitespace, or at the end, is an ordinary token, so a lone '"' types the
    // quote character. Quoted text may hold spaces but has no way to include a quote.
    if (script[position] == '"' && position + 1 < script.size() && !is_space(script[position + 1])) {
      end = script.find('"', position + 1);
      if (end == std::string_view::npos) {
        // An unclosed quote reports the rest of the script as the error.
        result.error = std::string(script.substr(position));
        return result;
      }
      if (!read_text(script.substr(position + 1, end - position - 1), held, result.steps)) {
        result.error = std::string(script.substr(position, end + 1 - position));
        return result;
      }
      position = end + 1;
      continue;
    }
    while (end < script.size() && !is_space(script[end])) ++end;
    const std::string_view token = script.substr(position, end - position);
    position = end;
    if (read_modifier_token(token, held, result.steps)) continue;
    // This prefix is matched case-sensitively, unlike key names. A malformed size becomes an error
    // rather than being tried as a key name.
    if (token.starts_with("Resize:")) {
      if (const auto size = parse_console_size(token.substr(7))) {
        result.steps.emplace_back(*size);
        continue;
      }
    } else if (const auto events = key_name_events(token, held)) {
      for (const KeyEvent& event : *events) result.steps.emplace_back(event);
      continue;
    }
    // Steps read before the bad token stay in the result.
    result.error = std::string(token);
    return result;
  }
  return result;
}

std::optional<ConsoleSize> parse_console_size(std::string_view text) {
  // Columns come before the first 'x' and rows after it: "80x25" gives 80 columns and 25 rows,
  // while "80x25x3" fails because "25x3" is not all digits.
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  ConsoleSize size;
  const auto read = [](std::string_view digits, int& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc{} && end == digits.data() + digits.size() && value > 0;
  };
  if (!read(text.substr(0, x), size.columns) || !read(text.substr(x + 1), size.rows)) return std::nullopt;
  return size;
}

}  // namespace vorn
