/*
 * Builds the KeyIdentity values the decoder reports for function keys, keypad keys and typed ASCII
 * characters, and turns an identity plus a control state into a KeyEvent. A fixed table of the US
 * layout's printable keys backs key_for_ascii, which searches it in order. key_event then picks
 * whichever character field of the identity the state calls for.
 */
#include "platform/key_sequence_keys.h"

#include <array>

namespace vorn {
namespace {

// The printable keys of the US layout, in scan-code order.
struct PrintableKey {
  char plain;
  char shifted;
  std::uint8_t scan_code;
  std::uint8_t virtual_key;
  std::uint8_t with_ctrl;
};

// Space is the only row whose plain and shifted characters are equal, and key_for_ascii never
// reports it as shifted.
constexpr std::array<PrintableKey, 48> printable_keys = {{
    {'1', '!', 0x02, 0x31, 0}, {'2', '@', 0x03, 0x32, 0}, {'3', '#', 0x04, 0x33, 0},
    {'4', '$', 0x05, 0x34, 0}, {'5', '%', 0x06, 0x35, 0}, {'6', '^', 0x07, 0x36, 0},
    {'7', '&', 0x08, 0x37, 0}, {'8', '*', 0x09, 0x38, 0}, {'9', '(', 0x0A, 0x39, 0},
    {'0', ')', 0x0B, 0x30, 0}, {'-', '_', 0x0C, 0xBD, 0x1F}, {'=', '+', 0x0D, 0xBB, 0},
    {'q', 'Q', 0x10, 'Q', 0x11}, {'w', 'W', 0x11, 'W', 0x17}, {'e', 'E', 0x12, 'E', 0x05},
    {'r', 'R', 0x13, 'R', 0x12}, {'t', 'T', 0x14, 'T', 0x14}, {'y', 'Y', 0x15, 'Y', 0x19},
    {'u', 'U', 0x16, 'U', 0x15}, {'i', 'I', 0x17, 'I', 0x09}, {'o', 'O', 0x18, 'O', 0x0F},
    {'p', 'P', 0x19, 'P', 0x10}, {'[', '{', 0x1A, 0xDB, 0x1B}, {']', '}', 0x1B, 0xDD, 0x1D},
    {'a', 'A', 0x1E, 'A', 0x01}, {'s', 'S', 0x1F, 'S', 0x13}, {'d', 'D', 0x20, 'D', 0x04},
    {'f', 'F', 0x21, 'F', 0x06}, {'g', 'G', 0x22, 'G', 0x07}, {'h', 'H', 0x23, 'H', 0x08},
    {'j', 'J', 0x24, 'J', 0x0A}, {'k', 'K', 0x25, 'K', 0x0B}, {'l', 'L', 0x26, 'L', 0x0C},
    {';', ':', 0x27, 0xBA, 0}, {'\'', '"', 0x28, 0xDE, 0}, {'`', '~', 0x29, 0xC0, 0},
    {'\\', '|', 0x2B, 0xDC, 0x1C}, {'z', 'Z', 0x2C, 'Z', 0x1A}, {'x', 'X', 0x2D, 'X', 0x18},
    {'c', 'C', 0x2E, 'C', 0x03}, {'v', 'V', 0x2F, 'V', 0x16}, {'b', 'B', 0x30, 'B', 0x02},
    {'n', 'N', 0x31, 'N', 0x0E}, {'m', 'M', 0x32, 'M', 0x0D}, {',', '<', 0x33, 0xBC, 0},
    {'.', '>', 0x34, 0xBE, 0}, {'/', '?', 0x35, 0xBF, 0}, {' ', ' ', 0x39, 0x20, ' '},
}};

// Indexed by digit, so keypad_digit(0) takes the first entry.
constexpr std::array<std::uint8_t, 10> keypad_digit_scan_codes = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                                   0x4C, 0x4D, 0x47, 0x48, 0x49};

}  // namespace

KeyIdentity function_key(int n) {
  // F1..F10 count up from one base pair and F11..F12 from another: n = 3 gives virtual key 0x72
  // and scan code 0x3D, and n = 11 gives 0x7A and 0x57.
  if (n <= 10) {
    return {static_cast<std::uint16_t>(0x70 + n - 1), static_cast<std::uint16_t>(0x3B + n - 1), false};
  }
  return {static_cast<std::uint16_t>(0x7A + n - 11), static_cast<std::uint16_t>(0x57 + n - 11), false};
}

KeyIdentity keypad_digit(int digit) {
  // The digit must be 0..9, because it indexes the scan-code array with no range check; 7 gives
  // virtual key 0x67 and character '7'.
  const auto character = static_cast<std::uint8_t>('0' + digit);
  return {static_cast<std::uint16_t>(0x60 + digit), keypad_digit_scan_codes[static_cast<std::size_t>(digit)], false,
          character, 0, 0};
}

// Keeps the gray key's codes but drops the enhanced flag and every character, so key_event gives
// character 0 for it.
KeyIdentity keypad_navigation(const KeyIdentity& gray) { return {gray.virtual_key, gray.scan_code, false}; }

std::optional<TypedKey> key_for_ascii(char32_t c) {
  for (const PrintableKey& key : printable_keys) {
    // The first matching row wins, and an upper-case letter matches its row's shifted field: 'A'
    // returns the A key with shifted set to true.
    const bool shifted = static_cast<char32_t>(key.shifted) == c && key.plain != key.shifted;
    if (static_cast<char32_t>(key.plain) == c || shifted) {
      return TypedKey{{key.virtual_key, key.scan_code, false, static_cast<std::uint8_t>(key.plain),
                       static_cast<std::uint8_t>(key.shifted), key.with_ctrl},
                      shifted};
    }
  }
  return std::nullopt;
}

KeyEvent key_event(const KeyIdentity& key, std::uint32_t state, bool key_down) {
  std::uint8_t character = key.plain;
  // Either Ctrl bit selects with_ctrl even while Shift is down, and Alt bits leave the character
  // as it is.
  if ((state & (control_key::left_ctrl | control_key::right_ctrl)) != 0) {
    character = key.with_ctrl;
  } else if ((state & control_key::shift) != 0) {
    character = key.shifted;
  }
  if (key.enhanced) {
    state |= control_key::enhanced;
  }
  return {key_down, key.virtual_key, key.scan_code, character, state};
}

}  // namespace vorn
