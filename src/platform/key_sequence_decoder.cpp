#include "platform/key_sequence_decoder.h"

#include <algorithm>
#include <array>

#include "platform/cp866_unicode.h"
#include "platform/key_sequence_keys.h"
#include "platform/unicode_text.h"

namespace vorn {
namespace {

constexpr std::uint8_t esc = 0x1B;
// A sequence still unfinished at this length is garbage, not a key.
constexpr std::size_t longest_sequence = 64;
// Terminal strings (DCS, OSC) are longer but still bounded.
constexpr std::size_t longest_string = 4096;
constexpr std::string_view paste_end = "\x1b[201~";

constexpr std::uint32_t ctrl_bits = control_key::left_ctrl | control_key::right_ctrl;

std::uint8_t byte_at(std::string_view in, std::size_t i) { return static_cast<std::uint8_t>(in[i]); }

bool is_parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_intermediate(std::uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }

// The numeric parameters of a CSI sequence: fields split by ';', sub-fields by ':';
// 0 stands for an absent value.
class CsiParameters {
 public:
  explicit CsiParameters(std::string_view text) {
    if (!text.empty() && (text[0] == '?' || text[0] == '<' || text[0] == '=' || text[0] == '>')) {
      prefix_ = text[0];
      text.remove_prefix(1);
    }
    std::size_t field = 0;
    std::size_t sub = 0;
    for (const char c : text) {
      if (c >= '0' && c <= '9') {
        if (field < fields && sub < subs) {
          std::uint32_t& value = values_[field][sub];
          value = value >= 0x1000000 ? value : value * 10 + static_cast<std::uint32_t>(c - '0');
        }
      } else if (c == ':') {
        ++sub;
      } else if (c == ';') {
        ++field;
        sub = 0;
      } else {
        valid_ = false;
      }
    }
  }

  bool valid() const { return valid_; }
  char prefix() const { return prefix_; }
  std::uint32_t get(std::size_t field, std::size_t sub, std::uint32_t absent = 0) const {
    const std::uint32_t value = values_[field][sub];
    return value == 0 ? absent : value;
  }

  static constexpr std::size_t fields = 3;
  static constexpr std::size_t subs = 3;

 private:
  std::array<std::array<std::uint32_t, subs>, fields> values_{};
  char prefix_ = 0;
  bool valid_ = true;
};

// The control state of a modifier parameter (1 + bits: Shift 1, Alt 2, Ctrl 4; in the
// kitty protocol also Caps Lock 64 and Num Lock 128).
std::uint32_t modifier_state(std::uint32_t parameter, bool kitty) {
  const std::uint32_t bits = parameter > 0 ? parameter - 1 : 0;
  std::uint32_t state = 0;
  if ((bits & 1) != 0) state |= control_key::shift;
  if ((bits & 2) != 0) state |= control_key::left_alt;
  if ((bits & 4) != 0) state |= control_key::left_ctrl;
  if (kitty && (bits & 64) != 0) state |= control_key::caps_lock;
  if (kitty && (bits & 128) != 0) state |= control_key::num_lock;
  return state;
}

// Keys of the CSI n ~ form, with the Shift the Linux console's F13-F20 stand for.
struct TildeKey {
  KeyIdentity key;
  std::uint32_t shift = 0;
};

std::optional<TildeKey> tilde_key(std::uint32_t n, bool linux_console) {
  switch (n) {
    case 1: case 7: return TildeKey{keys::home};
    case 2: return TildeKey{keys::insert};
    case 3: return TildeKey{keys::del};
    case 4: case 8: return TildeKey{keys::end};
    case 5: return TildeKey{keys::page_up};
    case 6: return TildeKey{keys::page_down};
    case 11: case 12: case 13: case 14: case 15: return TildeKey{function_key(static_cast<int>(n) - 10)};
    case 17: case 18: case 19: case 20: case 21: return TildeKey{function_key(static_cast<int>(n) - 11)};
    case 23: case 24: return TildeKey{function_key(static_cast<int>(n) - 12)};
    default: break;
  }
  // The Linux console's F13-F20 are its Shift-F1 .. Shift-F8; other terminals have real
  // F13-F20 there, which no PC key matches.
  constexpr std::array<std::uint32_t, 8> shifted_f_keys = {25, 26, 28, 29, 31, 32, 33, 34};
  for (std::size_t i = 0; linux_console && i < shifted_f_keys.size(); ++i) {
    if (shifted_f_keys[i] == n) return TildeKey{function_key(static_cast<int>(i) + 1), control_key::shift};
  }
  return std::nullopt;
}

// Keys of the CSI [1;mods] letter and SS3 letter forms.
std::optional<KeyIdentity> letter_key(std::uint8_t final) {
  switch (final) {
    case 'A': return keys::up;
    case 'B': return keys::down;
    case 'C': return keys::right;
    case 'D': return keys::left;
    case 'E': return keys::keypad_begin;
    case 'F': return keys::end;
    case 'H': return keys::home;
    case 'P': case 'Q': case 'R': case 'S': return function_key(final - 'P' + 1);
    default: return std::nullopt;
  }
}

// Keys only the application keypad sends (SS3 letter).
std::optional<KeyIdentity> keypad_key(std::uint8_t final) {
  if (final >= 'p' && final <= 'y') return keypad_digit(final - 'p');
  switch (final) {
    case 'M': return keys::keypad_enter;
    case 'j': return keys::keypad_multiply;
    case 'k': return keys::keypad_add;
    case 'm': return keys::keypad_subtract;
    case 'n': return keys::keypad_decimal;
    case 'o': return keys::keypad_divide;
    default: return letter_key(final);
  }
}

// The kitty protocol's codes of keys without text (private-use code points).
std::optional<KeyIdentity> kitty_functional_key(std::uint32_t code) {
  if (code >= 57399 && code <= 57408) return keypad_digit(static_cast<int>(code - 57399));
  switch (code) {
    case 57409: return keys::keypad_decimal;
    case 57410: return keys::keypad_divide;
    case 57411: return keys::keypad_multiply;
    case 57412: return keys::keypad_subtract;
    case 57413: return keys::keypad_add;
    case 57414: return keys::keypad_enter;
    case 57417: return keypad_navigation(keys::left);
    case 57418: return keypad_navigation(keys::right);
    case 57419: return keypad_navigation(keys::up);
    case 57420: return keypad_navigation(keys::down);
    case 57421: return keypad_navigation(keys::page_up);
    case 57422: return keypad_navigation(keys::page_down);
    case 57423: return keypad_navigation(keys::home);
    case 57424: return keypad_navigation(keys::end);
    case 57425: return keypad_navigation(keys::insert);
    case 57426: return keypad_navigation(keys::del);
    case 57427: return keys::keypad_begin;
    case 57441: return keys::left_shift;
    case 57442: return keys::left_ctrl;
    case 57443: return keys::left_alt;
    case 57447: return keys::right_shift;
    case 57448: return keys::right_ctrl;
    case 57449: return keys::right_alt;
    default: return std::nullopt;
  }
}

// A right-hand modifier key reports its own side.
std::uint32_t with_right_side(const KeyIdentity& key, std::uint32_t state) {
  if (key.virtual_key == keys::right_ctrl.virtual_key && key.enhanced && (state & control_key::left_ctrl) != 0) {
    state = (state & ~control_key::left_ctrl) | control_key::right_ctrl;
  }
  if (key.virtual_key == keys::right_alt.virtual_key && key.enhanced && (state & control_key::left_alt) != 0) {
    state = (state & ~control_key::left_alt) | control_key::right_alt;
  }
  return state;
}

void push_event(std::vector<KeyEvent>& out, const KeyEvent& event) {
  if (event.virtual_key != 0 || event.scan_code != 0 || event.character != 0 || event.text != 0) {
    out.push_back(event);
  }
}

// A typed character: its CP866 code, or its Unicode code where it has no CP866 character.
KeyEvent text_event(char32_t code, std::uint32_t state) {
  const int character = typed_cp866(code);
  if (character >= 0) return {true, 0, 0, static_cast<std::uint8_t>(character), state};
  return {true, 0, 0, 0, state, code};
}

}  // namespace

void KeySequenceDecoder::feed(std::string_view bytes, std::vector<KeyEvent>& out) {
  held_.append(bytes);
  const std::string_view in = held_;
  std::size_t position = 0;
  while (position < in.size()) {
    const std::size_t used = decode_one(in.substr(position), false, out);
    if (used == 0) break;
    position += used;
  }
  held_.erase(0, position);
}

void KeySequenceDecoder::timeout(std::vector<KeyEvent>& out) {
  const std::string_view in = held_;
  std::size_t position = 0;
  while (position < in.size()) {
    position += decode_one(in.substr(position), true, out);
  }
  held_.clear();
}

std::optional<int> KeySequenceDecoder::take_kitty_flags() {
  const std::optional<int> flags = kitty_flags_;
  kitty_flags_.reset();
  return flags;
}

bool KeySequenceDecoder::take_device_attributes() {
  const bool seen = device_attributes_;
  device_attributes_ = false;
  return seen;
}

std::uint32_t KeySequenceDecoder::lock_state() const { return options_.kitty ? 0 : control_key::num_lock; }

// Every function below returns the number of bytes it used; 0 means the bytes so far may
// be the start of something longer. With `flushing` set nothing more will come, so each
// of them uses at least one byte.
std::size_t KeySequenceDecoder::decode_one(std::string_view in, bool flushing, std::vector<KeyEvent>& out) {
  if (pasting_) return decode_paste(in, flushing, out);
  const std::uint8_t first = byte_at(in, 0);
  if (first == esc) return decode_escape(in, flushing, 0, out);
  if (first >= 0x80) return decode_utf8(in, flushing, 0, out);
  decode_byte(first, 0, out);
  return 1;
}

std::size_t KeySequenceDecoder::decode_escape(std::string_view in, bool flushing, std::uint32_t extra,
                                              std::vector<KeyEvent>& out) {
  const std::uint32_t alt = extra | control_key::left_alt;
  if (in.size() == 1) {
    if (!flushing) return 0;
    push_event(out, key_event(keys::escape, extra | lock_state()));
    return 1;
  }
  const std::uint8_t second = byte_at(in, 1);
  if (second == '[') return decode_csi(in, flushing, extra, out);
  if (second == 'O') return decode_ss3(in, flushing, extra, out);
  if (second == 'P' || second == ']') {
    // A device-control or operating-system string is a reply; without a digit-like byte
    // right after, it is Alt with P or ].
    if (in.size() == 2 && !flushing) return 0;
    if (in.size() > 2 && (is_parameter(byte_at(in, 2)) || byte_at(in, 2) == '|' || byte_at(in, 2) == '$')) {
      return decode_string_sequence(in, flushing);
    }
  }
  if (second == esc) {
    if (in.size() == 2) {
      if (!flushing) return 0;
      push_event(out, key_event(keys::escape, alt | lock_state()));
      return 2;
    }
    if (byte_at(in, 2) == '[' && !flushing) {
      // A reply of the terminal (CSI ?) right after the Esc key: the Esc is a key of its own.
      if (in.size() == 3) return 0;
      if (byte_at(in, 3) == '?') {
        push_event(out, key_event(keys::escape, extra | lock_state()));
        return 1;
      }
    }
    if (byte_at(in, 2) == '[' || byte_at(in, 2) == 'O') {
      const std::size_t used = decode_escape(in.substr(1), flushing, alt, out);
      return used == 0 ? 0 : used + 1;
    }
    push_event(out, key_event(keys::escape, alt | lock_state()));
    return 2;
  }
  if (second >= 0x80) {
    const std::size_t used = decode_utf8(in.substr(1), flushing, alt, out);
    return used == 0 ? 0 : used + 1;
  }
  decode_byte(second, alt, out);
  return 2;
}

std::size_t KeySequenceDecoder::decode_csi(std::string_view in, bool flushing, std::uint32_t extra,
                                           std::vector<KeyEvent>& out) {
  std::size_t end = 2;
  while (end < in.size() && is_parameter(byte_at(in, end))) ++end;
  const std::size_t parameters_end = end;
  while (end < in.size() && is_intermediate(byte_at(in, end))) ++end;
  if (end >= in.size()) return decode_unfinished(in, flushing, extra, out);
  const std::uint8_t final = byte_at(in, end);
  if (!is_final(final)) return end;
  if (final == '[' && end == 2) {
    // The Linux console's F1-F5: CSI [ A .. CSI [ E.
    if (in.size() < 4) return flushing ? in.size() : 0;
    const std::uint8_t key = byte_at(in, 3);
    if (key >= 'A' && key <= 'E') push_event(out, key_event(function_key(key - 'A' + 1), extra | lock_state()));
    return 4;
  }
  const CsiParameters parameters(in.substr(2, parameters_end - 2));
  const bool has_intermediates = end != parameters_end;
  if (!parameters.valid() || has_intermediates) return end + 1;
  if (parameters.prefix() == '?') {
    if (final == 'u') kitty_flags_ = static_cast<int>(parameters.get(0, 0));
    if (final == 'c') device_attributes_ = true;
    return end + 1;
  }
  if (parameters.prefix() != 0) return end + 1;

  const std::uint32_t modifiers = parameters.get(1, 0, 1);
  const bool key_down = parameters.get(1, 1, 1) != 3;
  const auto emit = [&](const KeyIdentity& key, std::uint32_t state) {
    push_event(out, key_event(key, with_right_side(key, state | extra) | lock_state(), key_down));
  };
  const std::uint32_t state = modifier_state(modifiers, options_.kitty);
  if (final == '~') {
    const std::uint32_t number = parameters.get(0, 0);
    if (number == 200) {
      pasting_ = true;
    } else if (number == 27) {
      decode_text_key({parameters.get(2, 0), 0, 0}, modifier_state(modifiers, false), true, 0, extra, out);
    } else if (const auto found = tilde_key(number, options_.linux_console)) {
      emit(found->key, state | found->shift);
    }
  } else if (final == 'u') {
    decode_text_key({parameters.get(0, 0), parameters.get(0, 1), parameters.get(0, 2)}, state, key_down,
                    parameters.get(2, 0), extra, out);
  } else if (final == 'Z') {
    emit(keys::tab, state | control_key::shift);
  } else if (const auto key = letter_key(final)) {
    emit(*key, state);
  }
  return end + 1;
}

void KeySequenceDecoder::decode_text_key(const KeyCodes& codes, std::uint32_t state, bool key_down,
                                         std::uint32_t text, std::uint32_t extra, std::vector<KeyEvent>& out) const {
  state |= extra | lock_state();
  std::optional<KeyIdentity> key;
  switch (codes.code) {
    case 27: key = keys::escape; break;
    case 13: key = keys::enter; break;
    case 9: key = keys::tab; break;
    case 8: case 127: key = keys::backspace; break;
    default: key = kitty_functional_key(codes.code); break;
  }
  // The keypad's digits are only reported while Num Lock is on, whether or not the
  // terminal tells the lock state.
  if (codes.code >= 57399 && codes.code <= 57409) state |= control_key::num_lock;
  if (key) {
    push_event(out, key_event(*key, with_right_side(*key, state), key_down));
    return;
  }
  // Printable keys: the US-layout key (the base key of another layout) gives the codes.
  const std::uint32_t layout_code = codes.base != 0 ? codes.base : codes.code;
  KeyIdentity identity;
  if (const auto typed = key_for_ascii(layout_code)) {
    identity = typed->key;
    if (typed->shifted) state |= control_key::shift;
  }
  KeyEvent event = key_event(identity, state, key_down);
  const bool ctrl = (state & ctrl_bits) != 0;
  if (!ctrl && (text != 0 || codes.code >= 0x80)) {
    // The character typed, in whatever layout, rather than the US one.
    const std::uint32_t typed = text != 0 ? text
                                : ((state & control_key::shift) != 0 && codes.shifted != 0) ? codes.shifted
                                                                                           : codes.code;
    const int character = typed_cp866(typed);
    event.character = static_cast<std::uint8_t>(std::max(character, 0));
    if (character < 0) event.text = typed;
  }
  push_event(out, event);
}

std::size_t KeySequenceDecoder::decode_ss3(std::string_view in, bool flushing, std::uint32_t extra,
                                           std::vector<KeyEvent>& out) {
  // "SS3 5 j" or "SS3 1;5 P": the last number is the modifier parameter.
  std::size_t end = 2;
  std::uint32_t modifiers = 0;
  while (end < in.size() && ((byte_at(in, end) >= '0' && byte_at(in, end) <= '9') || byte_at(in, end) == ';')) {
    const std::uint8_t b = byte_at(in, end);
    modifiers = b == ';' ? 0 : (modifiers >= 1000 ? modifiers : modifiers * 10 + (b - '0'));
    ++end;
  }
  if (end >= in.size()) return decode_unfinished(in, flushing, extra, out);
  const std::uint8_t final = byte_at(in, end);
  if (!is_final(final)) return end;
  const std::uint32_t parameter = modifiers == 0 ? 1 : modifiers;
  if (const auto key = keypad_key(final)) {
    push_event(out, key_event(*key, modifier_state(parameter, false) | extra | lock_state()));
  }
  return end + 1;
}

// An escape sequence without its final byte yet: more may come, unless it is too long
// to be a key; when nothing more comes, ESC [ or ESC O alone is Alt with [ or O.
std::size_t KeySequenceDecoder::decode_unfinished(std::string_view in, bool flushing, std::uint32_t extra,
                                                  std::vector<KeyEvent>& out) const {
  if (in.size() > longest_sequence) return in.size();
  if (!flushing) return 0;
  if (in.size() == 2) decode_byte(byte_at(in, 1), extra | control_key::left_alt, out);
  return in.size();
}

std::size_t KeySequenceDecoder::decode_string_sequence(std::string_view in, bool flushing) {
  for (std::size_t i = 2; i < in.size(); ++i) {
    if (byte_at(in, i) == 0x07) return i + 1;
    if (byte_at(in, i) == esc && i + 1 < in.size() && in[i + 1] == '\\') return i + 2;
  }
  return flushing || in.size() > longest_string ? in.size() : 0;
}

std::size_t KeySequenceDecoder::decode_utf8(std::string_view in, bool flushing, std::uint32_t extra,
                                            std::vector<KeyEvent>& out) const {
  const Utf8Char read = read_utf8(in);
  if (read.length == 0) return flushing ? in.size() : 0;
  if (read.code >= 0) push_event(out, text_event(static_cast<char32_t>(read.code), extra | lock_state()));
  return read.length;
}

std::size_t KeySequenceDecoder::decode_paste(std::string_view in, bool flushing, std::vector<KeyEvent>& out) {
  if (skipping_paste_) return skip_paste_text(in, flushing);
  const std::uint8_t first = byte_at(in, 0);
  if (first == esc) {
    if (in.starts_with(paste_end)) {
      pasting_ = false;
      return paste_end.size();
    }
    if (paste_end.starts_with(in) && !flushing) return 0;
    return 1;
  }
  if (first >= 0x80) return decode_utf8(in, flushing, control_key::pasted, out);
  // Pasted text is only ever characters: control bytes would act as command keys.
  if (first >= 0x20 && first != 0x7F) push_event(out, {true, 0, 0, first, control_key::pasted | lock_state()});
  return 1;
}

// Passes over pasted text up to the end marker in one step; bytes that may begin the marker
// wait for the rest.
std::size_t KeySequenceDecoder::skip_paste_text(std::string_view in, bool flushing) {
  const std::size_t end = in.find(paste_end);
  if (end != std::string_view::npos) {
    pasting_ = skipping_paste_ = false;
    return end + paste_end.size();
  }
  const std::size_t kept = flushing ? 0 : std::min(in.size(), paste_end.size() - 1);
  return in.size() - kept;
}

void KeySequenceDecoder::decode_byte(std::uint8_t byte, std::uint32_t extra, std::vector<KeyEvent>& out) const {
  std::uint32_t state = extra | lock_state();
  KeyIdentity key;
  if (byte == options_.erase_byte) {
    key = keys::backspace;
  } else if (byte == 0x08 || byte == 0x7F) {
    key = keys::backspace, state |= control_key::left_ctrl;
  } else if (byte == 0x0D) {
    key = keys::enter;
  } else if (byte == 0x0A) {
    key = keys::enter, state |= control_key::left_ctrl;
  } else if (byte == 0x09) {
    key = keys::tab;
  } else if (byte == esc) {
    key = keys::escape;
  } else if (byte < 0x20) {
    // Ctrl with a letter; 00 is Ctrl-2 and 1C..1F are Ctrl with the keys of backslash ] 6 -.
    constexpr std::string_view others = "\\]6-";
    const char base = byte == 0 ? '2' : byte <= 0x1A ? static_cast<char>('a' + byte - 1) : others[byte - 0x1C];
    key = key_for_ascii(static_cast<char32_t>(base))->key;
    state |= control_key::left_ctrl;
  } else if (const auto typed = key_for_ascii(byte)) {
    key = typed->key;
    if (typed->shifted) state |= control_key::shift;
  } else {
    return;
  }
  push_event(out, key_event(key, state));
}

}  // namespace vorn
