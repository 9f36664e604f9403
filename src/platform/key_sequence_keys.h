// The keys of a PC keyboard as the terminal decoder reports them: virtual-key code, scan
// code, the enhanced (gray key) flag and the character each gives plain, with Shift and
// with Ctrl, on the US layout.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/console_backend.h"

namespace vorn {

struct KeyIdentity {
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  bool enhanced = false;
  std::uint8_t plain = 0;
  std::uint8_t shifted = 0;
  std::uint8_t with_ctrl = 0;
};

namespace keys {
inline constexpr KeyIdentity escape{0x1B, 0x01, false, 0x1B, 0x1B, 0x1B};
inline constexpr KeyIdentity backspace{0x08, 0x0E, false, 0x08, 0x08, 0x7F};
inline constexpr KeyIdentity tab{0x09, 0x0F, false, 0x09, 0x09, 0};
inline constexpr KeyIdentity enter{0x0D, 0x1C, false, 0x0D, 0x0D, 0x0A};
inline constexpr KeyIdentity space{0x20, 0x39, false, ' ', ' ', ' '};

// Gray navigation keys.
inline constexpr KeyIdentity home{0x24, 0x47, true};
inline constexpr KeyIdentity up{0x26, 0x48, true};
inline constexpr KeyIdentity page_up{0x21, 0x49, true};
inline constexpr KeyIdentity left{0x25, 0x4B, true};
inline constexpr KeyIdentity right{0x27, 0x4D, true};
inline constexpr KeyIdentity end{0x23, 0x4F, true};
inline constexpr KeyIdentity down{0x28, 0x50, true};
inline constexpr KeyIdentity page_down{0x22, 0x51, true};
inline constexpr KeyIdentity insert{0x2D, 0x52, true};
inline constexpr KeyIdentity del{0x2E, 0x53, true};

// The numeric keypad.
inline constexpr KeyIdentity keypad_enter{0x0D, 0x1C, true, 0x0D, 0x0D, 0x0A};
inline constexpr KeyIdentity keypad_divide{0x6F, 0x35, true, '/', '/', 0};
inline constexpr KeyIdentity keypad_multiply{0x6A, 0x37, false, '*', '*', 0};
inline constexpr KeyIdentity keypad_subtract{0x6D, 0x4A, false, '-', '-', 0};
inline constexpr KeyIdentity keypad_add{0x6B, 0x4E, false, '+', '+', 0};
inline constexpr KeyIdentity keypad_decimal{0x6E, 0x53, false, '.', 0, 0};
inline constexpr KeyIdentity keypad_begin{0x0C, 0x4C, false};

// Modifier keys on their own.
inline constexpr KeyIdentity left_shift{0x10, 0x2A, false};
inline constexpr KeyIdentity right_shift{0x10, 0x36, false};
inline constexpr KeyIdentity left_ctrl{0x11, 0x1D, false};
inline constexpr KeyIdentity right_ctrl{0x11, 0x1D, true};
inline constexpr KeyIdentity left_alt{0x12, 0x38, false};
inline constexpr KeyIdentity right_alt{0x12, 0x38, true};
}  // namespace keys

// F1..F12 (n = 1..12).
KeyIdentity function_key(int n);
// Keypad digit 0..9 (with Num Lock on).
KeyIdentity keypad_digit(int digit);
// Keypad key with Num Lock off, by the gray key it stands for (same codes, not enhanced).
KeyIdentity keypad_navigation(const KeyIdentity& gray);

// The US-layout key that types the ASCII character c (0x20..0x7E); `shifted` tells
// whether Shift is needed. Letters are found in either case.
struct TypedKey {
  KeyIdentity key;
  bool shifted = false;
};
std::optional<TypedKey> key_for_ascii(char32_t c);

// The key event of a key with the given control state: the character follows the state
// (Ctrl wins over Shift, Alt keeps it) and gray keys get the enhanced bit.
KeyEvent key_event(const KeyIdentity& key, std::uint32_t state, bool key_down = true);

}  // namespace vorn
