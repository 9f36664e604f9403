// The BIOS-style translation tables: for each scan code, the cells of the plain, Shift, Ctrl
// and Alt layers. A cell is (prefix, code); prefix 0x00 or 0xE0 with a non-zero code names an
// extended key, any other cell leaves the key to the console's character.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vorn {

struct KeyCell {
  std::uint8_t prefix = 0;
  std::uint8_t code = 0;
  constexpr bool counts() const { return (prefix == 0x00 || prefix == 0xE0) && code != 0; }
};

// Layers of a table entry, in table order.
enum class KeyLayer : std::uint8_t { plain = 0, shift = 1, ctrl = 2, alt = 3 };

using KeyEntry = std::array<KeyCell, 4>;

inline constexpr int main_table_size = 0x59;  // scan codes 0x00..0x58

struct GrayKeyEntry {
  std::uint16_t scan_code;
  KeyEntry cells;
};

namespace key_table_detail {
constexpr KeyCell ext(std::uint8_t code) { return {0x00, code}; }
constexpr KeyCell gray(std::uint8_t code) { return {0xE0, code}; }
constexpr KeyCell chr(char c, std::uint8_t scan) { return {static_cast<std::uint8_t>(c), scan}; }
constexpr KeyCell none{};

// A letter key: the letter, the capital, the control character and the Alt code.
constexpr KeyEntry letter(char c, std::uint8_t scan) {
  return {chr(c, scan), chr(static_cast<char>(c - 0x20), scan), chr(static_cast<char>(c & 0x1F), scan),
          ext(scan)};
}
// A key of the main row or punctuation that has an Alt code (or none when alt is 0).
constexpr KeyEntry symbol(char plain, char shifted, KeyCell ctrl, KeyCell alt, std::uint8_t scan) {
  return {chr(plain, scan), chr(shifted, scan), ctrl, alt};
}
constexpr KeyEntry function_key(std::uint8_t plain, std::uint8_t shifted, std::uint8_t ctrl,
                                std::uint8_t alt) {
  return {ext(plain), ext(shifted), ext(ctrl), ext(alt)};
}
// A keypad key of the main table: with Num Lock off its navigation code, with Shift its digit.
constexpr KeyEntry keypad(std::uint8_t plain, char digit, std::uint8_t ctrl, std::uint8_t scan) {
  return {ext(plain), chr(digit, scan), ext(ctrl), none};
}
constexpr KeyEntry gray_key(std::uint8_t plain, std::uint8_t ctrl, std::uint8_t alt) {
  return {gray(plain), gray(plain), gray(ctrl), ext(alt)};
}
constexpr KeyEntry empty_key{};
}  // namespace key_table_detail

inline constexpr std::array<KeyEntry, main_table_size> main_key_table = [] {
  using namespace key_table_detail;
  return std::array<KeyEntry, main_table_size>{{
      empty_key,                                                            // 00
      {chr(0x1B, 0x01), chr(0x1B, 0x01), chr(0x1B, 0x01), ext(0x01)},       // 01 Esc
      symbol('1', '!', none, ext(0x78), 0x02),                              // 02
      symbol('2', '@', ext(0x03), ext(0x79), 0x03),                         // 03
      symbol('3', '#', none, ext(0x7A), 0x04),                              // 04
      symbol('4', '$', none, ext(0x7B), 0x05),                              // 05
      symbol('5', '%', none, ext(0x7C), 0x06),                              // 06
      symbol('6', '^', chr(0x1E, 0x07), ext(0x7D), 0x07),                   // 07
      symbol('7', '&', none, ext(0x7E), 0x08),                              // 08
      symbol('8', '*', none, ext(0x7F), 0x09),                              // 09
      symbol('9', '(', none, ext(0x80), 0x0A),                              // 0A
      symbol('0', ')', none, ext(0x81), 0x0B),                              // 0B
      symbol('-', '_', chr(0x1F, 0x0C), ext(0x82), 0x0C),                   // 0C
      symbol('=', '+', none, ext(0x83), 0x0D),                              // 0D
      {chr(0x08, 0x0E), chr(0x08, 0x0E), chr(0x7F, 0x0E), ext(0x0E)},       // 0E Backspace
      {chr(0x09, 0x0F), ext(0x0F), ext(0x94), ext(0x0F)},                   // 0F Tab
      letter('q', 0x10), letter('w', 0x11), letter('e', 0x12), letter('r', 0x13),
      letter('t', 0x14), letter('y', 0x15), letter('u', 0x16), letter('i', 0x17),
      letter('o', 0x18), letter('p', 0x19),                                 // 10-19
      symbol('[', '{', chr(0x1B, 0x1A), chr('[', 0x1A), 0x1A),              // 1A
      symbol(']', '}', chr(0x1D, 0x1B), chr(']', 0x1B), 0x1B),              // 1B
      {chr(0x0D, 0x1C), chr(0x0D, 0x1C), chr(0x0A, 0x1C), ext(0x1C)},       // 1C Enter
      empty_key,                                                            // 1D Ctrl
      letter('a', 0x1E), letter('s', 0x1F), letter('d', 0x20), letter('f', 0x21),
      letter('g', 0x22), letter('h', 0x23), letter('j', 0x24), letter('k', 0x25),
      letter('l', 0x26),                                                    // 1E-26
      symbol(';', ':', none, ext(0x27), 0x27),                              // 27
      symbol('\'', '"', none, ext(0x28), 0x28),                             // 28
      symbol('`', '~', none, ext(0x29), 0x29),                              // 29
      empty_key,                                                            // 2A left Shift
      symbol('\\', '|', chr(0x1C, 0x2B), none, 0x2B),                       // 2B
      letter('z', 0x2C), letter('x', 0x2D), letter('c', 0x2E), letter('v', 0x2F),
      letter('b', 0x30), letter('n', 0x31), letter('m', 0x32),              // 2C-32
      symbol(',', '<', none, ext(0x33), 0x33),                              // 33
      symbol('.', '>', none, ext(0x34), 0x34),                              // 34
      symbol('/', '?', none, ext(0x35), 0x35),                              // 35
      empty_key,                                                            // 36 right Shift
      symbol('*', '*', ext(0x96), none, 0x37),                              // 37 Keypad *
      empty_key,                                                            // 38 Alt
      symbol(' ', ' ', chr(' ', 0x39), chr(' ', 0x39), 0x39),               // 39 Space
      empty_key,                                                            // 3A Caps Lock
      function_key(0x3B, 0x54, 0x5E, 0x68), function_key(0x3C, 0x55, 0x5F, 0x69),
      function_key(0x3D, 0x56, 0x60, 0x6A), function_key(0x3E, 0x57, 0x61, 0x6B),
      function_key(0x3F, 0x58, 0x62, 0x6C), function_key(0x40, 0x59, 0x63, 0x6D),
      function_key(0x41, 0x5A, 0x64, 0x6E), function_key(0x42, 0x5B, 0x65, 0x6F),
      function_key(0x43, 0x5C, 0x66, 0x70), function_key(0x44, 0x5D, 0x67, 0x71),  // 3B-44
      empty_key,                                                            // 45 Num Lock
      empty_key,                                                            // 46 Scroll Lock
      keypad(0x47, '7', 0x77, 0x47),                                        // 47 Home
      keypad(0x48, '8', 0x8D, 0x48),                                        // 48 Up
      keypad(0x49, '9', 0x84, 0x49),                                        // 49 PgUp
      symbol('-', '-', ext(0x8E), none, 0x4A),                              // 4A Keypad -
      keypad(0x4B, '4', 0x73, 0x4B),                                        // 4B Left
      {none, chr('5', 0x4C), none, none},                                   // 4C Keypad 5
      keypad(0x4D, '6', 0x74, 0x4D),                                        // 4D Right
      symbol('+', '+', ext(0x90), none, 0x4E),                              // 4E Keypad +
      keypad(0x4F, '1', 0x75, 0x4F),                                        // 4F End
      keypad(0x50, '2', 0x91, 0x50),                                        // 50 Down
      keypad(0x51, '3', 0x76, 0x51),                                        // 51 PgDn
      keypad(0x52, '0', 0x92, 0x52),                                        // 52 Ins
      keypad(0x53, '.', 0x93, 0x53),                                        // 53 Del
      empty_key, empty_key, empty_key,                                      // 54-56
      function_key(0x85, 0x87, 0x89, 0x8B),                                 // 57 F11
      function_key(0x86, 0x88, 0x8A, 0x8C),                                 // 58 F12
  }};
}();

inline constexpr std::array<GrayKeyEntry, 12> gray_key_table = [] {
  using namespace key_table_detail;
  return std::array<GrayKeyEntry, 12>{{
      {0x1C, {chr(0x0D, 0xE0), chr(0x0D, 0xE0), chr(0x0A, 0xE0), ext(0xA6)}},  // Keypad Enter
      {0x35, {chr('/', 0xE0), chr('?', 0xE0), ext(0x95), ext(0xA4)}},          // Keypad /
      {0x47, gray_key(0x47, 0x77, 0x97)},                                     // Home
      {0x48, gray_key(0x48, 0x8D, 0x98)},                                     // Up
      {0x49, gray_key(0x49, 0x84, 0x99)},                                     // PgUp
      {0x4B, gray_key(0x4B, 0x73, 0x9B)},                                     // Left
      {0x4D, gray_key(0x4D, 0x74, 0x9D)},                                     // Right
      {0x4F, gray_key(0x4F, 0x75, 0x9F)},                                     // End
      {0x50, gray_key(0x50, 0x91, 0xA0)},                                     // Down
      {0x51, gray_key(0x51, 0x76, 0xA1)},                                     // PgDn
      {0x52, gray_key(0x52, 0x92, 0xA2)},                                     // Ins
      {0x53, gray_key(0x53, 0x93, 0xA3)},                                     // Del
  }};
}();

// The table entry for an event: the gray-key entry for enhanced keys, else the main entry.
constexpr std::optional<KeyEntry> key_table_entry(std::uint16_t scan_code, bool enhanced) {
  if (enhanced) {
    for (const auto& entry : gray_key_table)
      if (entry.scan_code == scan_code) return entry.cells;
    return std::nullopt;
  }
  if (scan_code < main_table_size) return main_key_table[scan_code];
  return std::nullopt;
}

}  // namespace vorn
