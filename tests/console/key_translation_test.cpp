/*
 * Tests of read_raw_key, which turns one console event into a 16-bit key code, and of the
 * pending-key stack and the navigation record it feeds. Each test queues events on a
 * HeadlessConsole, by key name or as raw KeyEvent values, then reads and compares codes. The
 * modifier flags and the typed character are side state left by each read and are checked right
 * after it.
 */
#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "headless_run.h"

namespace vorn {
namespace {

using testing::HeadlessConsole;

// The key code read_raw_key makes of the first event of a key name.
std::uint16_t raw_code_of(HeadlessConsole& console, std::string_view name) {
  // Only the first event of the name is queued, so the result is the key that event alone
  // produces. A name key_name_events cannot parse fails the expectation and returns 0xFFFF without
  // reading.
  const auto events = key_name_events(name);
  EXPECT_TRUE(events.has_value()) << name;
  if (!events) return 0xFFFF;
  console.backend.queue_event(events->front());
  return read_raw_key();
}

// One expected translation: a key name as key_name_events reads it, and the code read_raw_key must
// give for its first event.
struct NamedCase {
  std::string_view name;
  std::uint16_t code;
};

TEST(ReadRawKey, TranslatesNamedKeys) {
  HeadlessConsole console;
  // read_raw_key applies no key filter, so some names read as a plainer code here: Shift-Ins as
  // Ins and Alt-Keypad-* as '*', which read_key later turns into their own codes. Keypad-Enter
  // reads as the main Enter.
  constexpr NamedCase cases[] = {
      {"F7", key::f7},
      {"Alt-F6", key::alt_f6},
      {"Ctrl-PgDn", key::ctrl_pgdn},
      {"Shift-F12", key::shift_f12},
      {"Ctrl-F11", key::ctrl_f11},
      {"Alt-F12", key::alt_f12},
      {"Shift-Tab", key::shift_tab},
      {"Alt-Tab", key::shift_tab},
      {"Ctrl-Tab", key::ctrl_tab},
      {"Enter", key::enter},
      {"Ctrl-Enter", key::ctrl_enter},
      {"Alt-Enter", key::alt_enter},
      {"Esc", key::esc},
      {"Alt-Esc", key::alt_esc},
      {"Backspace", key::backspace},
      {"Ctrl-Backspace", key::ctrl_backspace},
      {"Alt-Backspace", key::alt_backspace},
      {"Ins", key::ins},
      {"Shift-Ins", key::ins},  // the key filter makes Shift-Ins of it
      {"Ctrl-Up", key::ctrl_up},
      {"Alt-Del", key::alt_del},
      {"Shift-Home", key::home},
      {"Alt-=", key::alt_equals},
      {"Alt--", key::alt_minus},
      {"Alt-1", key::alt_1},
      {"Alt-0", key::alt_0},
      {"Ctrl-2", key::ctrl_2},
      {"Ctrl-1", key::extended(0x02)},  // no table cell, no character: the scan code
      {"Alt-X", key::alt_x},
      {"Alt-/", key::alt_slash},
      {"Alt-`", key::alt_backquote},
      {"Alt-[", '['},  // the Alt cells of [ ] and Space hold characters
      {"Alt-Space", ' '},
      {"Ctrl-C", 3},
      {"a", 'a'},
      {"A", 'A'},
      {"Keypad-Enter", key::enter},
      {"Ctrl-Keypad-Enter", key::ctrl_enter},
      {"Alt-Keypad-Enter", key::alt_keypad_enter},
      {"Keypad-/", '/'},
      {"Ctrl-Keypad-/", key::ctrl_keypad_slash},
      {"Alt-Keypad-/", key::alt_keypad_slash},
      {"Keypad-*", '*'},
      {"Ctrl-Keypad-*", key::ctrl_keypad_star},
      {"Alt-Keypad-*", '*'},  // the key filter makes Alt-Keypad-* of it
      {"Ctrl-Keypad--", key::ctrl_keypad_minus},
      {"Ctrl-Keypad-+", key::ctrl_keypad_plus},
      {"Keypad-7", '7'},  // Num Lock on, no modifier: the console's character
      {"Keypad-0", '0'},
      {"Keypad-Home", key::home},  // Num Lock off
      {"Keypad-Del", key::del},
      {"Ctrl-Keypad-Home", key::ctrl_home},
      {"Shift-Keypad-7", key::home},  // Shift with Num Lock: no character, the scan code
  };
  // All cases share one console, and each call queues and reads exactly one event, so nothing is
  // left over for the next name.
  for (const auto& [name, code] : cases) EXPECT_EQ(raw_code_of(console, name), code) << name;
}

struct EventCase {
  const char* what;
  KeyEvent event;
  std::uint16_t code;
};

// A code of 0 means the event gave no key: releases, lone modifiers, media keys and events with
// neither a character nor a scan code.
TEST(ReadRawKey, TranslatesRawEvents) {
  HeadlessConsole console;
  using namespace control_key;
  const EventCase cases[] = {
      {"0xE0 on the key of scan 0x23 is a character", {true, 0, 0x23, 0xE0, 0}, 0xE0},
      {"0xE0 on another key is the extended prefix", {true, 0, 0x15, 0xE0, 0}, key::extended(0x15)},
      {"0xE0 without a scan code is a character", {true, 0, 0, 0xE0, 0}, 0xE0},
      {"AltGr characters are plain", {true, 'Q', 0x10, '@', right_alt | left_ctrl}, '@'},
      {"a key release gives no key", {false, 0x70, 0x3B, 0, 0}, 0},
      {"Alt alone gives no key", {true, 0x12, 0x38, 0, left_alt}, 0},
      {"Shift alone gives no key", {true, 0x10, 0x2A, 0, shift}, 0},
      {"media keys give no key", {true, 0xAD, 0, 0, 0}, 0},
      {"no character and no scan code", {true, 0x5B, 0, 0, 0}, 0},
      {"a gray key outside the gray table", {true, 0x5D, 0x5D, 0, enhanced}, key::extended(0x5D)},
      {"Ctrl-Break from the control handler", {true, 0x43, 0x45, 3, left_ctrl}, 3},
  };
  for (const auto& [what, event, code] : cases) {
    console.backend.queue_event(event);
    EXPECT_EQ(read_raw_key(), code) << what;
  }
}

// A character the console code page lacks is one key code; the keyboard tells which
// character it was, until the next key.
TEST(ReadRawKey, CharactersWithoutAConsoleCodeAreTypedText) {
  HeadlessConsole console;
  // The quoted part is typed as text, character by character, and the x after it is a named key.
  console.keys("\"Я日€\" x");
  EXPECT_EQ(read_raw_key(), 0x9F);  // Я in the console code page
  // 日 has no byte in the console code page, so it reads as key::typed_text and typed_character
  // names it.
  EXPECT_EQ(read_raw_key(), key::typed_text);
  EXPECT_EQ(typed_character(), U'日');
  EXPECT_EQ(read_raw_key(), key::typed_text);
  EXPECT_EQ(typed_character(), U'€');
  EXPECT_EQ(read_raw_key(), 'x');
  // x has a console code, so reading it resets the typed character to U'\0'.
  EXPECT_EQ(typed_character(), U'\0');
}

TEST(ReadRawKey, KeepsModifierStateAndClearsAltGr) {
  HeadlessConsole console;
  console.keys("+Alt");
  read_raw_key();
  EXPECT_TRUE(alt_held());
  // An AltGr event carries right Alt together with left Ctrl, and reading it clears both held
  // flags, even though Alt was held before.
  console.backend.queue_event({true, 'Q', 0x10, '@', control_key::right_alt | control_key::left_ctrl});
  read_raw_key();
  EXPECT_FALSE(alt_held());
  EXPECT_FALSE(ctrl_held());
}

TEST(PendingKeys, LastPushedFirstAndAtMost128Kept) {
  HeadlessConsole console;
  // With a capacity of 128, keys 1 to 133 are pushed and the five pushed onto the full stack are
  // dropped, so the first read gives 128, the last key kept.
  for (int i = 1; i <= pending_key_capacity + 5; ++i) push_key(static_cast<std::uint16_t>(i));
  EXPECT_EQ(pending_key_count(), pending_key_capacity);
  EXPECT_EQ(read_raw_key(), pending_key_capacity);
  EXPECT_EQ(read_raw_key(), pending_key_capacity - 1);
  clear_pending_keys();
  console.keys("x");
  EXPECT_EQ(read_raw_key(), 'x');
}

TEST(NavigationRecord, ReplaysShiftNavigationInTypedOrder) {
  HeadlessConsole console;
  // Only shifted navigation keys are recorded, and without their Shift; the plain Down and
  // Shift-F1 leave no entry.
  console.keys("Shift-Down Down Shift-End Shift-Ctrl-Home Shift-F1");
  while (console.backend.queued_events() > 0) read_raw_key();
  // Replay pushes the recorded keys so that the last-pushed-first stack gives them back in typed
  // order.
  replay_navigation();
  EXPECT_EQ(pending_key_count(), 3);
  EXPECT_EQ(read_raw_key(), key::down);
  EXPECT_EQ(read_raw_key(), key::end);
  EXPECT_EQ(read_raw_key(), key::ctrl_home);
  // The first replay used up the record, so a second one pushes nothing.
  replay_navigation();
  EXPECT_EQ(pending_key_count(), 0);
}

}  // namespace
}  // namespace vorn
