// Key codes: a character of the console code page (1..255) or 0xFF00 plus an extended code.
// Every key that has no character of its own is named here by its extended code.
#pragma once

#include <cstdint>

namespace vorn::key {

// The high byte that marks an extended code; a character code (1..255) keeps its high byte zero,
// so the two sets never overlap.
inline constexpr std::uint16_t extended_prefix = 0xFF00;
inline constexpr std::uint16_t extended(std::uint8_t code) { return extended_prefix | code; }
// Only the high byte is tested, so every value 0xFF00..0xFFFF counts, typed_text and the filter
// codes included, while 0 (no key) and characters do not; read_raw_key uses this to keep extended
// codes out of the input map.
inline constexpr bool is_extended(std::uint16_t code) { return (code & 0xFF00) == extended_prefix; }

// Keys that arrive as characters.
inline constexpr std::uint16_t ctrl_enter = 10;
// Backspace, Tab, Enter and Esc come from the plain layer of the main table as the characters 8,
// 9, 13 and 27.
inline constexpr std::uint16_t backspace = 8;
inline constexpr std::uint16_t tab = 9;
inline constexpr std::uint16_t enter = 13;
inline constexpr std::uint16_t esc = 27;
// key_filter leaves the program on this code only while Ctrl is held; a 3 read with Ctrl up passes
// through.
inline constexpr std::uint16_t ctrl_c = 3;
// The Ctrl layer of the Backspace entry gives character 127.
inline constexpr std::uint16_t ctrl_backspace = 127;

// The Alt layer of the Esc entry; its Shift and Ctrl layers stay the character 27.
inline constexpr std::uint16_t alt_esc = extended(0x01);
// The Ctrl cell of the 2 key; of the other main-row keys, only 6 and minus have Ctrl cells, and
// those give the characters 0x1E and 0x1F.
inline constexpr std::uint16_t ctrl_2 = extended(0x03);
// The Alt layer of the Backspace entry.
inline constexpr std::uint16_t alt_backspace = extended(0x0E);
// Since the code cannot tell the two apart, a reader that needs to must look at alt_held().
inline constexpr std::uint16_t shift_tab = extended(0x0F);  // Alt-Tab gives the same code

// Each Alt letter code is its key's scan code, because letter() in key_tables.h puts ext(scan) in
// the Alt layer: Q has scan 0x10, so alt_q is 0xFF10. The brackets at 0x1A and 0x1B give
// characters under Alt, which leaves the gaps in the run.
inline constexpr std::uint16_t alt_q = extended(0x10);
inline constexpr std::uint16_t alt_w = extended(0x11);
inline constexpr std::uint16_t alt_e = extended(0x12);
inline constexpr std::uint16_t alt_r = extended(0x13);
inline constexpr std::uint16_t alt_t = extended(0x14);
inline constexpr std::uint16_t alt_y = extended(0x15);
inline constexpr std::uint16_t alt_u = extended(0x16);
inline constexpr std::uint16_t alt_i = extended(0x17);
inline constexpr std::uint16_t alt_o = extended(0x18);
inline constexpr std::uint16_t alt_p = extended(0x19);
// The Alt layer of the main Enter key; keypad Enter under Alt gives alt_keypad_enter instead.
inline constexpr std::uint16_t alt_enter = extended(0x1C);
inline constexpr std::uint16_t alt_a = extended(0x1E);
inline constexpr std::uint16_t alt_s = extended(0x1F);
inline constexpr std::uint16_t alt_d = extended(0x20);
inline constexpr std::uint16_t alt_f = extended(0x21);
inline constexpr std::uint16_t alt_g = extended(0x22);
inline constexpr std::uint16_t alt_h = extended(0x23);
inline constexpr std::uint16_t alt_j = extended(0x24);
inline constexpr std::uint16_t alt_k = extended(0x25);
inline constexpr std::uint16_t alt_l = extended(0x26);
// Alt punctuation follows the same rule: the symbol() entries for these keys carry ext of their
// own scan code.
inline constexpr std::uint16_t alt_semicolon = extended(0x27);
inline constexpr std::uint16_t alt_quote = extended(0x28);
inline constexpr std::uint16_t alt_backquote = extended(0x29);
inline constexpr std::uint16_t alt_z = extended(0x2C);
inline constexpr std::uint16_t alt_x = extended(0x2D);
inline constexpr std::uint16_t alt_c = extended(0x2E);
inline constexpr std::uint16_t alt_v = extended(0x2F);
inline constexpr std::uint16_t alt_b = extended(0x30);
inline constexpr std::uint16_t alt_n = extended(0x31);
inline constexpr std::uint16_t alt_m = extended(0x32);
inline constexpr std::uint16_t alt_comma = extended(0x33);
inline constexpr std::uint16_t alt_period = extended(0x34);
// key_filter also turns some codes read with Alt held, '/' among them, into this one.
inline constexpr std::uint16_t alt_slash = extended(0x35);

// F1..F10 run 0x3B..0x44; function_key_of in keyboard.cpp maps them to plain-bar indices 0..9 by
// subtracting 0x3B, so f10 is index 9.
inline constexpr std::uint16_t f1 = extended(0x3B);
inline constexpr std::uint16_t f2 = extended(0x3C);
inline constexpr std::uint16_t f3 = extended(0x3D);
inline constexpr std::uint16_t f4 = extended(0x3E);
inline constexpr std::uint16_t f5 = extended(0x3F);
inline constexpr std::uint16_t f6 = extended(0x40);
inline constexpr std::uint16_t f7 = extended(0x41);
inline constexpr std::uint16_t f8 = extended(0x42);
inline constexpr std::uint16_t f9 = extended(0x43);
inline constexpr std::uint16_t f10 = extended(0x44);
// F11 and F12 lie outside the F1..F10 run: function_key_of takes 0x85..0x8C in pairs, plain,
// shift, ctrl, alt, so f11 is index 10 and f12 index 11.
inline constexpr std::uint16_t f11 = extended(0x85);
inline constexpr std::uint16_t f12 = extended(0x86);

// The main keypad entries with Num Lock off and the gray keys put the same code in their plain
// layer, so the code does not tell which of the two keys was pressed.
inline constexpr std::uint16_t home = extended(0x47);
inline constexpr std::uint16_t up = extended(0x48);
inline constexpr std::uint16_t pgup = extended(0x49);
inline constexpr std::uint16_t left = extended(0x4B);
inline constexpr std::uint16_t right = extended(0x4D);
inline constexpr std::uint16_t end = extended(0x4F);
inline constexpr std::uint16_t down = extended(0x50);
inline constexpr std::uint16_t pgdn = extended(0x51);
inline constexpr std::uint16_t ins = extended(0x52);
inline constexpr std::uint16_t del = extended(0x53);

// The Shift, Ctrl and Alt forms of F1..F10 are runs of ten from 0x54, 0x5E and 0x68, matching the
// layers of the function_key() entries: shift_f7 = 0x54 + 6 = 0x5A.
inline constexpr std::uint16_t shift_f1 = extended(0x54);
inline constexpr std::uint16_t shift_f2 = extended(0x55);
inline constexpr std::uint16_t shift_f3 = extended(0x56);
inline constexpr std::uint16_t shift_f4 = extended(0x57);
inline constexpr std::uint16_t shift_f5 = extended(0x58);
inline constexpr std::uint16_t shift_f6 = extended(0x59);
inline constexpr std::uint16_t shift_f7 = extended(0x5A);
inline constexpr std::uint16_t shift_f8 = extended(0x5B);
inline constexpr std::uint16_t shift_f9 = extended(0x5C);
inline constexpr std::uint16_t shift_f10 = extended(0x5D);
// For example 0x87 = 0x85 + 2: function_key_of gives variant 2 / 2 = 1 (shift) and index 10 + 2 %
// 2 = 10.
inline constexpr std::uint16_t shift_f11 = extended(0x87);
inline constexpr std::uint16_t shift_f12 = extended(0x88);
inline constexpr std::uint16_t ctrl_f1 = extended(0x5E);
inline constexpr std::uint16_t ctrl_f2 = extended(0x5F);
inline constexpr std::uint16_t ctrl_f3 = extended(0x60);
inline constexpr std::uint16_t ctrl_f4 = extended(0x61);
inline constexpr std::uint16_t ctrl_f5 = extended(0x62);
inline constexpr std::uint16_t ctrl_f6 = extended(0x63);
inline constexpr std::uint16_t ctrl_f7 = extended(0x64);
inline constexpr std::uint16_t ctrl_f8 = extended(0x65);
inline constexpr std::uint16_t ctrl_f9 = extended(0x66);
inline constexpr std::uint16_t ctrl_f10 = extended(0x67);
inline constexpr std::uint16_t ctrl_f11 = extended(0x89);
inline constexpr std::uint16_t ctrl_f12 = extended(0x8A);
inline constexpr std::uint16_t alt_f1 = extended(0x68);
inline constexpr std::uint16_t alt_f2 = extended(0x69);
inline constexpr std::uint16_t alt_f3 = extended(0x6A);
inline constexpr std::uint16_t alt_f4 = extended(0x6B);
inline constexpr std::uint16_t alt_f5 = extended(0x6C);
inline constexpr std::uint16_t alt_f6 = extended(0x6D);
inline constexpr std::uint16_t alt_f7 = extended(0x6E);
inline constexpr std::uint16_t alt_f8 = extended(0x6F);
inline constexpr std::uint16_t alt_f9 = extended(0x70);
inline constexpr std::uint16_t alt_f10 = extended(0x71);
inline constexpr std::uint16_t alt_f11 = extended(0x8B);
inline constexpr std::uint16_t alt_f12 = extended(0x8C);

// read_raw_key records these Ctrl codes, like the plain navigation codes, whenever they arrive
// with Shift held, and replay_navigation pushes them back later.
inline constexpr std::uint16_t ctrl_left = extended(0x73);
inline constexpr std::uint16_t ctrl_right = extended(0x74);
inline constexpr std::uint16_t ctrl_end = extended(0x75);
inline constexpr std::uint16_t ctrl_pgdn = extended(0x76);
inline constexpr std::uint16_t ctrl_home = extended(0x77);
inline constexpr std::uint16_t ctrl_pgup = extended(0x84);
// Ctrl-Up and Ctrl-Down, with the Ctrl forms of Left, Right, PgUp and PgDn, are among the keys
// whose waiting auto-repeat drop_auto_repeat discards.
inline constexpr std::uint16_t ctrl_up = extended(0x8D);
inline constexpr std::uint16_t ctrl_down = extended(0x91);
inline constexpr std::uint16_t ctrl_ins = extended(0x92);
inline constexpr std::uint16_t ctrl_del = extended(0x93);
inline constexpr std::uint16_t ctrl_tab = extended(0x94);
// The Ctrl cells of keypad minus, plus, slash and star; the Alt cells of minus and plus are empty.
inline constexpr std::uint16_t ctrl_keypad_minus = extended(0x8E);
inline constexpr std::uint16_t ctrl_keypad_plus = extended(0x90);
inline constexpr std::uint16_t ctrl_keypad_slash = extended(0x95);
inline constexpr std::uint16_t ctrl_keypad_star = extended(0x96);

// The Alt digits run from 0x78 for 1 to 0x81 for 0, then minus and equals, from the Alt layer of
// the main-row symbol() entries.
inline constexpr std::uint16_t alt_1 = extended(0x78);
inline constexpr std::uint16_t alt_2 = extended(0x79);
inline constexpr std::uint16_t alt_3 = extended(0x7A);
inline constexpr std::uint16_t alt_4 = extended(0x7B);
inline constexpr std::uint16_t alt_5 = extended(0x7C);
inline constexpr std::uint16_t alt_6 = extended(0x7D);
inline constexpr std::uint16_t alt_7 = extended(0x7E);
inline constexpr std::uint16_t alt_8 = extended(0x7F);
inline constexpr std::uint16_t alt_9 = extended(0x80);
inline constexpr std::uint16_t alt_0 = extended(0x81);
inline constexpr std::uint16_t alt_minus = extended(0x82);
// key_filter takes this code in: it opens the calculator through the hook only when none is open
// yet, and returns 0 in every case, so a reader never gets alt_equals.
inline constexpr std::uint16_t alt_equals = extended(0x83);

// These are Alt forms of the gray keys only; the main keypad entries leave their Alt layer empty.
inline constexpr std::uint16_t alt_home = extended(0x97);
inline constexpr std::uint16_t alt_up = extended(0x98);
inline constexpr std::uint16_t alt_pgup = extended(0x99);
inline constexpr std::uint16_t alt_left = extended(0x9B);
inline constexpr std::uint16_t alt_right = extended(0x9D);
inline constexpr std::uint16_t alt_end = extended(0x9F);
inline constexpr std::uint16_t alt_down = extended(0xA0);
inline constexpr std::uint16_t alt_pgdn = extended(0xA1);
inline constexpr std::uint16_t alt_ins = extended(0xA2);
inline constexpr std::uint16_t alt_del = extended(0xA3);
inline constexpr std::uint16_t alt_keypad_slash = extended(0xA4);
// The Alt cells of keypad Enter and keypad slash in the gray table.
inline constexpr std::uint16_t alt_keypad_enter = extended(0xA6);

// A typed character that the console code page has no code for (CJK, most symbols): the
// keyboard layer tells which (typed_character in keyboard.h); UTF-8 fields take it.
inline constexpr std::uint16_t typed_text = extended(0xF0);

// Codes made by the key filter from keys that the tables leave as characters or gray keys.
inline constexpr std::uint16_t alt_keypad_star = extended(0xE5);
// key_filter makes shift_ins and shift_del from ins and del read with Shift held, since the gray
// Ins and Del entries put their plain code in the Shift layer too.
inline constexpr std::uint16_t shift_ins = extended(0xE6);
inline constexpr std::uint16_t shift_del = extended(0xE7);

}  // namespace vorn::key
