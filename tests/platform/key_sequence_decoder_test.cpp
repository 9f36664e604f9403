/*
 * Tests the decoder that turns terminal input bytes into PC-style key events. Each event carries a
 * virtual key, a scan code, a CP866 character, control-state bits and, for characters CP866 lacks,
 * a Unicode code. Bytes go in through feed, which may hold an unfinished tail. timeout then
 * flushes it, making a lone Esc the Esc key and dropping a cut-short sequence. Options select the
 * erase byte, the Linux console's function keys and the kitty protocol. Terminal replies are
 * swallowed, with their results left for take_kitty_flags and take_device_attributes. Paste
 * brackets give only characters, and skip_paste discards a paste's rest.
 */
#include "platform/key_sequence_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vorn {
namespace {

// Short names for the control-state bits the expected events are built from.
constexpr std::uint32_t shift = control_key::shift;
constexpr std::uint32_t alt = control_key::left_alt;
constexpr std::uint32_t ctrl = control_key::left_ctrl;
constexpr std::uint32_t num = control_key::num_lock;
constexpr std::uint32_t enh = control_key::enhanced;

// The field order is press flag, virtual key, scan code, CP866 character and control state. The
// text field is left at its default.
KeyEvent down(std::uint16_t vk, std::uint16_t scan, std::uint8_t character, std::uint32_t state) {
  return {true, vk, scan, character, state};
}
KeyEvent up(std::uint16_t vk, std::uint16_t scan, std::uint8_t character, std::uint32_t state) {
  return {false, vk, scan, character, state};
}
// A character CP866 has no code for.
KeyEvent typed(std::uint16_t vk, std::uint16_t scan, char32_t text, std::uint32_t state) {
  return {true, vk, scan, 0, state, text};
}

// Spells out each event's fields, so a failing comparison shows both lists in full.
std::string describe(const std::vector<KeyEvent>& events) {
  std::string text;
  char buffer[64];
  for (const KeyEvent& e : events) {
    std::snprintf(buffer, sizeof buffer, "{%s vk=%02X scan=%02X ch=%02X state=%03X text=%X} ",
                  e.key_down ? "down" : "up", e.virtual_key, e.scan_code, e.character, e.control_state,
                  static_cast<unsigned>(e.text));
    text += buffer;
  }
  return text;
}

// Feeds the bytes in one piece and then reports the Esc timeout.
std::vector<KeyEvent> decode(std::string_view bytes, KeyDecoderOptions options = {}) {
  KeySequenceDecoder decoder(options);
  std::vector<KeyEvent> events;
  decoder.feed(bytes, events);
  decoder.timeout(events);
  return events;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> expected;
};

// Compares whole event lists, so an extra or missing event fails just as a wrong field does.
void check(const std::vector<Case>& cases, KeyDecoderOptions options = {}) {
  for (const Case& c : cases) {
    const auto events = decode(c.bytes, options);
    EXPECT_EQ(events, c.expected) << c.name << ": got " << describe(events) << " want " << describe(c.expected);
  }
}

// Outside kitty mode, every event carries the Num Lock bit. A lone LF reads as Ctrl-Enter and a
// lone BS as Ctrl-Backspace, because 0x7F is taken as Backspace by default.
TEST(KeySequenceDecoder, PlainBytes) {
  check({
      {"letter", "a", {down('A', 0x1E, 'a', num)}},
      {"capital", "A", {down('A', 0x1E, 'A', shift | num)}},
      {"shifted digit", "!", {down('1', 0x02, '!', shift | num)}},
      {"space", " ", {down(0x20, 0x39, ' ', num)}},
      {"Enter", "\r", {down(0x0D, 0x1C, 0x0D, num)}},
      {"Ctrl-Enter", "\n", {down(0x0D, 0x1C, 0x0A, ctrl | num)}},
      {"Tab", "\t", {down(0x09, 0x0F, 0x09, num)}},
      {"Backspace", "\x7f", {down(0x08, 0x0E, 0x08, num)}},
      {"Ctrl-Backspace", "\x08", {down(0x08, 0x0E, 0x7F, ctrl | num)}},
      {"Ctrl-C", "\x03", {down('C', 0x2E, 0x03, ctrl | num)}},
      {"Ctrl-2", std::string(1, '\0'), {down('2', 0x03, 0, ctrl | num)}},
      {"Ctrl-backslash", "\x1c", {down(0xDC, 0x2B, 0x1C, ctrl | num)}},
      {"Ctrl-minus", "\x1f", {down(0xBD, 0x0C, 0x1F, ctrl | num)}},
      {"lone Esc", "\x1b", {down(0x1B, 0x01, 0x1B, num)}},
  });
}

// Setting erase_byte to 0x08 swaps the two, so 0x08 becomes plain Backspace and 0x7F becomes
// Ctrl-Backspace.
TEST(KeySequenceDecoder, EraseByteDecidesWhichIsBackspace) {
  KeyDecoderOptions options;
  options.erase_byte = 0x08;
  check({{"Backspace", "\x08", {down(0x08, 0x0E, 0x08, num)}},
         {"Ctrl-Backspace", "\x7f", {down(0x08, 0x0E, 0x7F, ctrl | num)}}},
        options);
}

// An Esc followed by another key adds Alt to that key. "[", "O" and "P" can also begin longer
// sequences, so they become Alt keys only when the timeout comes. A Cyrillic letter after Esc has
// no key, so its virtual key and scan code are 0.
TEST(KeySequenceDecoder, AltAsEscapePrefix) {
  check({
      {"Alt-x", "\x1bx", {down('X', 0x2D, 'x', alt | num)}},
      {"Alt-X", "\x1bX", {down('X', 0x2D, 'X', alt | shift | num)}},
      {"Ctrl-Alt-x", "\x1b\x18", {down('X', 0x2D, 0x18, alt | ctrl | num)}},
      {"Alt-Esc", "\x1b\x1b", {down(0x1B, 0x01, 0x1B, alt | num)}},
      {"Alt-Backspace", "\x1b\x7f", {down(0x08, 0x0E, 0x08, alt | num)}},
      {"Alt-Enter", "\x1b\r", {down(0x0D, 0x1C, 0x0D, alt | num)}},
      {"Alt-=", "\x1b=", {down(0xBB, 0x0D, '=', alt | num)}},
      {"Alt-Up", "\x1b\x1b[A", {down(0x26, 0x48, 0, alt | enh | num)}},
      {"Alt-Shift-Tab", "\x1b\x1b[Z", {down(0x09, 0x0F, 0x09, alt | shift | num)}},
      {"Alt-[ by timeout", "\x1b[", {down(0xDB, 0x1A, '[', alt | num)}},
      {"Alt-O by timeout", "\x1bO", {down('O', 0x18, 'O', alt | shift | num)}},
      {"Alt-P by timeout", "\x1bP", {down('P', 0x19, 'P', alt | shift | num)}},
      {"Alt with Cyrillic", "\x1b\xd0\xb6", {down(0, 0, 0xA6, alt | num)}},
  });
}

// The number after ";" carries the modifiers: 2 for Shift, 3 for Alt, 5 for Ctrl, 6 for Ctrl-Shift
// and 7 for Ctrl-Alt. Cursor and navigation keys get the enhanced bit, but function keys do not. A
// code with no PC key gives no event at all.
TEST(KeySequenceDecoder, LegacySequences) {
  check({
      {"F1 SS3", "\x1bOP", {down(0x70, 0x3B, 0, num)}},
      {"F1 tilde", "\x1b[11~", {down(0x70, 0x3B, 0, num)}},
      {"F5", "\x1b[15~", {down(0x74, 0x3F, 0, num)}},
      {"F10", "\x1b[21~", {down(0x79, 0x44, 0, num)}},
      {"F11", "\x1b[23~", {down(0x7A, 0x57, 0, num)}},
      {"F12", "\x1b[24~", {down(0x7B, 0x58, 0, num)}},
      {"Shift-F1", "\x1b[1;2P", {down(0x70, 0x3B, 0, shift | num)}},
      {"Ctrl-Alt-F1", "\x1b[1;7P", {down(0x70, 0x3B, 0, ctrl | alt | num)}},
      {"Shift-F3 that looks like a cursor report", "\x1b[1;2R", {down(0x72, 0x3D, 0, shift | num)}},
      {"Ctrl-F5", "\x1b[15;5~", {down(0x74, 0x3F, 0, ctrl | num)}},
      {"Ctrl-Shift-F5", "\x1b[15;6~", {down(0x74, 0x3F, 0, ctrl | shift | num)}},
      {"Up", "\x1b[A", {down(0x26, 0x48, 0, enh | num)}},
      {"Up in cursor mode", "\x1bOA", {down(0x26, 0x48, 0, enh | num)}},
      {"Ctrl-Up", "\x1b[1;5A", {down(0x26, 0x48, 0, ctrl | enh | num)}},
      {"Home tilde", "\x1b[1~", {down(0x24, 0x47, 0, enh | num)}},
      {"Home letter", "\x1b[H", {down(0x24, 0x47, 0, enh | num)}},
      {"End", "\x1b[4~", {down(0x23, 0x4F, 0, enh | num)}},
      {"Ctrl-End", "\x1b[1;5F", {down(0x23, 0x4F, 0, ctrl | enh | num)}},
      {"Shift-Ins", "\x1b[2;2~", {down(0x2D, 0x52, 0, shift | enh | num)}},
      {"Ctrl-Del", "\x1b[3;5~", {down(0x2E, 0x53, 0, ctrl | enh | num)}},
      {"PgUp", "\x1b[5~", {down(0x21, 0x49, 0, enh | num)}},
      {"Alt-PgUp", "\x1b[5;3~", {down(0x21, 0x49, 0, alt | enh | num)}},
      {"Shift-Tab", "\x1b[Z", {down(0x09, 0x0F, 0x09, shift | num)}},
      {"Linux F1", "\x1b[[A", {down(0x70, 0x3B, 0, num)}},
      {"Linux F5", "\x1b[[E", {down(0x74, 0x3F, 0, num)}},
      {"F13 has no PC key", "\x1b[25~", {}},
  });
}

// With linux_console set, the same "\x1b[25~" that gives nothing by default is read as Shift-F1.
TEST(KeySequenceDecoder, LinuxConsoleShiftedFunctionKeys) {
  KeyDecoderOptions options;
  options.linux_console = true;
  check({{"Shift-F1", "\x1b[25~", {down(0x70, 0x3B, 0, shift | num)}},
         {"Shift-F8", "\x1b[34~", {down(0x77, 0x42, 0, shift | num)}}},
        options);
}

// Keypad digits carry their characters. "/" and Enter also get the enhanced bit. With Ctrl the
// character becomes 0, but Alt keeps "/".
TEST(KeySequenceDecoder, ApplicationKeypad) {
  check({
      {"KP1", "\x1bOq", {down(0x61, 0x4F, '1', num)}},
      {"KP0", "\x1bOp", {down(0x60, 0x52, '0', num)}},
      {"KP*", "\x1bOj", {down(0x6A, 0x37, '*', num)}},
      {"KP/", "\x1bOo", {down(0x6F, 0x35, '/', enh | num)}},
      {"KP-", "\x1bOm", {down(0x6D, 0x4A, '-', num)}},
      {"KP+", "\x1bOk", {down(0x6B, 0x4E, '+', num)}},
      {"KP.", "\x1bOn", {down(0x6E, 0x53, '.', num)}},
      {"KP Enter", "\x1bOM", {down(0x0D, 0x1C, 0x0D, enh | num)}},
      {"Ctrl-KP* (xterm)", "\x1bO5j", {down(0x6A, 0x37, 0, ctrl | num)}},
      {"Alt-KP/ (1;mod form)", "\x1bO1;3o", {down(0x6F, 0x35, '/', alt | enh | num)}},
  });
}

// Both forms are covered, "27;mod;code~" and "code;mod u". The base code picks the key, so
// Ctrl-Shift-A comes out with the control character 0x01.
TEST(KeySequenceDecoder, ModifyOtherKeys) {
  check({
      {"Ctrl-Enter", "\x1b[27;5;13~", {down(0x0D, 0x1C, 0x0A, ctrl | num)}},
      {"Ctrl-Tab", "\x1b[9;5u", {down(0x09, 0x0F, 0, ctrl | num)}},
      {"Ctrl-1", "\x1b[49;5u", {down('1', 0x02, 0, ctrl | num)}},
      {"Ctrl-Backspace", "\x1b[127;5u", {down(0x08, 0x0E, 0x7F, ctrl | num)}},
      {"Ctrl-Shift-A", "\x1b[27;6;65~", {down('A', 0x1E, 0x01, ctrl | shift | num)}},
      {"Shift-Enter", "\x1b[13;2u", {down(0x0D, 0x1C, 0x0D, shift | num)}},
  });
}

TEST(KeySequenceDecoder, KittyProtocol) {
  KeyDecoderOptions options;
  options.kitty = true;
  // Added to the modifier field's base of 1, as the last case does, this reports Num Lock on.
  // Plain kitty events otherwise carry no Num Lock bit.
  constexpr std::uint32_t kitty_num = 128;
  // Event type 3 after ":" is a release, while 2 (repeat) counts as a press. The alternate key
  // after "::" picks the PC key, and the text picks the CP866 character. Text that CP866 lacks, or
  // that only matches a control glyph, comes as a typed code. Lock bits in the modifier field set
  // caps_lock or num_lock.
  check({
      {"Esc", "\x1b[27u", {down(0x1B, 0x01, 0x1B, 0)}},
      {"letter with text", "\x1b[97;;97u", {down('A', 0x1E, 'a', 0)}},
      {"Shift-a", "\x1b[97:65;2;65u", {down('A', 0x1E, 'A', shift)}},
      {"release", "\x1b[97;1:3u", {up('A', 0x1E, 'a', 0)}},
      {"repeat is a press", "\x1b[97;1:2u", {down('A', 0x1E, 'a', 0)}},
      {"Russian layout: ef on the A key", "\x1b[1092::97;;1092u", {down('A', 0x1E, 0xE4, 0)}},
      {"Russian er on the H key", "\x1b[1088::104;;1088u", {down('H', 0x23, 0xE0, 0)}},
      {"Ctrl with another layout", "\x1b[1092::97;5u", {down('A', 0x1E, 0x01, ctrl)}},
      {"text CP866 lacks comes as its code", "\x1b[233::50;;233u", {typed('2', 0x03, U'é', 0)}},
      {"the glyph of Esc comes as its code", "\x1b[8592::50;;8592u", {typed('2', 0x03, U'←', 0)}},
      {"Left Ctrl press", "\x1b[57442;5u", {down(0x11, 0x1D, 0, ctrl)}},
      {"Left Ctrl release", "\x1b[57442;1:3u", {up(0x11, 0x1D, 0, 0)}},
      {"Right Ctrl press", "\x1b[57448;5u", {down(0x11, 0x1D, 0, control_key::right_ctrl | enh)}},
      {"Right Alt press", "\x1b[57449;3u", {down(0x12, 0x38, 0, control_key::right_alt | enh)}},
      {"Left Shift press", "\x1b[57441;2u", {down(0x10, 0x2A, 0, shift)}},
      {"Num Lock bit", "\x1b[57401;129u", {down(0x62, 0x50, '2', num)}},
      {"keypad Up without Num Lock", "\x1b[57419u", {down(0x26, 0x48, 0, 0)}},
      {"keypad Enter", "\x1b[57414u", {down(0x0D, 0x1C, 0x0D, enh)}},
      {"Ctrl-F3", "\x1b[13;5~", {down(0x72, 0x3D, 0, ctrl)}},
      {"Alt-Up release", "\x1b[1;3:3A", {up(0x26, 0x48, 0, alt | enh)}},
      {"Caps Lock bit", "\x1b[98;65;66u", {down('B', 0x30, 'B', control_key::caps_lock)}},
      {"keypad digit without lock state", "\x1b[57400u", {down(0x61, 0x4F, '1', num)}},
      {"Num Lock on keypad digit", "\x1b[57399;" + std::to_string(1 + kitty_num) + "u", {down(0x60, 0x52, '0', num)}},
  },
        options);
}

// Inside the paste brackets, CR, Esc and Ctrl-C give nothing. Each remaining character has key and
// scan code 0 and is marked pasted. Keys after the end marker decode as usual.
TEST(KeySequenceDecoder, PasteGivesOnlyCharactersMarkedAsPasted) {
  constexpr std::uint32_t pasted = control_key::pasted | num;
  check({
      {"text with controls and Cyrillic", "\x1b[200~a\rb\x1b\x03\xd0\x96\x1b[201~",
       {down(0, 0, 'a', pasted), down(0, 0, 'b', pasted), down(0, 0, 0x86, pasted)}},
      {"keys after the paste", "\x1b[200~x\x1b[201~\x1b[A", {down(0, 0, 'x', pasted), down(0x26, 0x48, 0, enh | num)}},
      {"euro as its code", "\x1b[200~\xe2\x82\xac\x1b[201~", {typed(0, 0, U'€', pasted)}},
      {"a pasted glyph of Enter is no Enter", "\x1b[200~♪\x1b[201~", {typed(0, 0, U'♪', pasted)}},
  });
}

// Each character arrives as its own key press with no PC key. The invalid bytes before "z" are
// dropped without taking "z" with them.
TEST(KeySequenceDecoder, TextOfOtherLayouts) {
  check({
      {"Cyrillic", "\xd0\x96\xd1\x8f", {down(0, 0, 0x86, num), down(0, 0, 0xEF, num)}},
      {"er is the byte E0", "\xd1\x80", {down(0, 0, 0xE0, num)}},
      {"box drawing", "\xe2\x95\x90", {down(0, 0, 0xCD, num)}},
      {"euro as its code", "\xe2\x82\xac", {typed(0, 0, U'€', num)}},
      {"CJK as its code", "\xe6\x97\xa5", {typed(0, 0, U'日', num)}},
      {"emoji as its code", "\xf0\x9f\x98\x80", {typed(0, 0, U'\U0001F600', num)}},
      {"the glyphs of control codes as their codes, never those keys", "☺♪←⌂",
       {typed(0, 0, U'☺', num), typed(0, 0, U'♪', num), typed(0, 0, U'←', num), typed(0, 0, U'⌂', num)}},
      {"invalid UTF-8 dropped", "\xff\xc0\x80z", {down('Z', 0x2C, 'z', num)}},
  });
}

// Six replies are swallowed whole, and only the final "q" becomes a key. Each take call hands its
// result over once and then resets.
TEST(KeySequenceDecoder, RepliesAreSwallowed) {
  KeySequenceDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed("\x1b[?31u\x1b[?62;22c\x1b[?2026;2$y\x1bP>|tmux 3.3a\x1b\\\x1b]11;rgb:0/0/0\x07q", events);
  EXPECT_EQ(events, (std::vector<KeyEvent>{down('Q', 0x10, 'q', num)}));
  EXPECT_EQ(decoder.take_kitty_flags(), 31);
  EXPECT_EQ(decoder.take_kitty_flags(), std::nullopt);
  EXPECT_TRUE(decoder.take_device_attributes());
  EXPECT_FALSE(decoder.take_device_attributes());
}

// The terminal answers a query whenever it comes to it, also right after the Esc key: the Esc
// stays a key of its own, whole or split across reads, and the reply is still taken.
TEST(KeySequenceDecoder, EscRightBeforeAReplyIsTheEscKey) {
  // The cut goes up to the full length, so the second feed may be empty. Either way, the Esc key
  // and the reply must both survive.
  for (const std::string reply : {"\x1b[?62;22c", "\x1b[?0u"}) {
    const std::string bytes = "\x1b" + reply + "q";
    for (std::size_t cut = 1; cut <= bytes.size(); ++cut) {
      KeySequenceDecoder decoder;
      std::vector<KeyEvent> events;
      decoder.feed(std::string_view(bytes).substr(0, cut), events);
      decoder.feed(std::string_view(bytes).substr(cut), events);
      EXPECT_EQ(events, (std::vector<KeyEvent>{down(0x1B, 0x01, 0x1B, num), down('Q', 0x10, 'q', num)}))
          << "cut at " << cut << ": " << describe(events);
      // Only one of the two replies is present in each run, so either take call may be the one
      // that reports it.
      EXPECT_TRUE(decoder.take_device_attributes() || decoder.take_kitty_flags().has_value()) << cut;
    }
  }
}

// When a sequence is cut by a new Esc, only the broken part is dropped, and the new sequence still
// decodes as Down.
TEST(KeySequenceDecoder, BrokenSequencesAreDropped) {
  check({
      {"unknown final", "\x1b[99x", {}},
      {"CSI cut by a new sequence", "\x1b[1;5\x1b[B", {down(0x28, 0x50, 0, enh | num)}},
      {"truncated at the timeout", "\x1b[1;5", {}},
      {"truncated SS3", "\x1bO5", {}},
      {"unknown private sequence", "\x1b[>1;2;3m", {}},
      {"garbage parameters", "\x1b[1<2A", {}},
      {"overlong sequence", "\x1b[" + std::string(100, '1') + "~", {}},
  });
}

// Neither a hundred-digit CSI nor a long DCS string may stay held. Both are dropped without giving
// any event.
TEST(KeySequenceDecoder, EndlessSequenceIsNotHeldForever) {
  KeySequenceDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed("\x1b[" + std::string(100, '1'), events);
  EXPECT_FALSE(decoder.holding());
  decoder.feed("\x1bP1$r" + std::string(5000, 'x'), events);
  EXPECT_FALSE(decoder.holding());
  EXPECT_TRUE(events.empty());
}

// The cut stays below the length, so both pieces are non-empty. The input ends on a complete
// sequence, so nothing is held after the second feed.
TEST(KeySequenceDecoder, SequencesSplitAcrossReads) {
  const std::string bytes = "\x1b[15;5~\x1bx\xd0\x96\x1b[A";
  const auto whole = decode(bytes);
  ASSERT_EQ(whole.size(), 4u);
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    KeySequenceDecoder decoder;
    std::vector<KeyEvent> events;
    decoder.feed(std::string_view(bytes).substr(0, cut), events);
    decoder.feed(std::string_view(bytes).substr(cut), events);
    EXPECT_FALSE(decoder.holding());
    EXPECT_EQ(events, whole) << "cut at " << cut;
  }
}

// A lone Esc could still begin a sequence, so it stays held and gives no event until timeout turns
// it into the Esc key.
TEST(KeySequenceDecoder, LoneEscWaitsForTheTimeout) {
  KeySequenceDecoder decoder;
  std::vector<KeyEvent> events;
  decoder.feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.holding());
  decoder.timeout(events);
  EXPECT_EQ(events, (std::vector<KeyEvent>{down(0x1B, 0x01, 0x1B, num)}));
  EXPECT_FALSE(decoder.holding());
}

// Random bytes, in random pieces, must never crash, hold more than a bounded tail, or
// leave anything held after a timeout.
TEST(KeySequenceDecoder, RandomBytesNeverStick) {
  // A fixed seed makes any failing round repeat the same way.
  std::mt19937 random(12345);
  // The alphabet leans toward bytes that start or continue sequences, replies and UTF-8. One byte
  // in three is fully random instead.
  const std::string alphabet = "\x1b[O;:?~u0123456789AZPpjM\x07\\\x80\xd0\xe2\xf0";
  for (int round = 0; round < 2000; ++round) {
    KeyDecoderOptions options;
    options.kitty = (round & 1) != 0;
    KeySequenceDecoder decoder(options);
    std::vector<KeyEvent> events;
    for (int piece = 0; piece < 8; ++piece) {
      std::string bytes(random() % 24, '\0');
      for (char& b : bytes) {
        b = (random() % 3 == 0) ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
      }
      decoder.feed(bytes, events);
    }
    decoder.timeout(events);
    EXPECT_FALSE(decoder.holding());
    // Random bytes may have opened a paste, so it is ended first. Otherwise the check that a plain
    // Up gives exactly one event would not hold.
    decoder.end_paste();
    events.clear();
    decoder.feed("\x1b[A", events);
    EXPECT_EQ(events.size(), 1u) << "round " << round;
  }
}

// The rest of a paste that is skipped gives no events, however it arrives; what follows the end
// marker is decoded again.
TEST(KeySequenceDecoder, SkippedPasteGivesNothingUpToItsEnd) {
  // The body is far longer than any held tail. Pieces of 1, 3 and 4096 bytes split the end marker
  // across feeds, and one feed takes the whole body at once.
  const std::string rest = std::string(100000, 'x') + "\x1b[201~q";
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{4096}, rest.size()}) {
    KeySequenceDecoder decoder;
    std::vector<KeyEvent> events;
    decoder.feed("\x1b[200~ab", events);
    ASSERT_EQ(events.size(), 2u);
    events.clear();
    // Called after the paste has begun, this drops the paste's rest. After the end marker,
    // decoding resumes, so only "q" appears.
    decoder.skip_paste();
    for (std::size_t at = 0; at < rest.size(); at += piece) decoder.feed(std::string_view(rest).substr(at, piece), events);
    EXPECT_FALSE(decoder.in_paste()) << piece;
    ASSERT_EQ(events.size(), 1u) << piece;
    EXPECT_EQ(events[0].character, 'q') << piece;
  }
}

}  // namespace
}  // namespace vorn
