// What the terminal sends, through the key decoder and the console's translation tables,
// must give the key codes the viewer's keys are defined by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "headless_run.h"
#include "platform/key_sequence_decoder.h"

namespace vorn {
namespace {

struct Case {
  std::string bytes;
  std::uint16_t code;
};

// The first key code the decoded events of `bytes` give.
std::uint16_t code_of(testing::HeadlessConsole& console, std::string_view bytes, KeyDecoderOptions options) {
  KeySequenceDecoder decoder(options);
  std::vector<KeyEvent> events;
  decoder.feed(bytes, events);
  decoder.timeout(events);
  for (const KeyEvent& event : events) console.backend.queue_event(event);
  std::uint16_t code = 0;
  while (code == 0 && console.backend.queued_events() > 0) code = read_raw_key();
  while (console.backend.queued_events() > 0) read_raw_key();
  return code;
}

void check(const std::vector<Case>& cases, KeyDecoderOptions options = {}) {
  testing::HeadlessConsole console;
  for (const Case& c : cases) {
    EXPECT_EQ(code_of(console, c.bytes, options), c.code) << ::testing::PrintToString(c.bytes);
  }
}

TEST(TerminalKeyCodes, LegacyTerminal) {
  check({
      {"\x1bOP", key::f1},
      {"\x1b[1;2P", key::shift_f1},
      {"\x1b[1;3P", key::alt_f1},
      {"\x1b[15;5~", key::ctrl_f5},
      {"\x1b[23;2~", key::shift_f11},
      {"\x1b[23;5~", key::ctrl_f11},
      {"\x1b[24;3~", key::alt_f12},
      {"\x1b[A", key::up},
      {"\x1b[1;2A", key::up},
      {"\x1b[1;5A", key::ctrl_up},
      {"\x1b[1;3A", key::alt_up},
      {"\x1b[1;5B", key::ctrl_down},
      {"\x1b[1;5D", key::ctrl_left},
      {"\x1b[1;5C", key::ctrl_right},
      {"\x1b[1;3D", key::alt_left},
      {"\x1b[1~", key::home},
      {"\x1b[1;5H", key::ctrl_home},
      {"\x1b[1;5F", key::ctrl_end},
      {"\x1b[5;5~", key::ctrl_pgup},
      {"\x1b[6;5~", key::ctrl_pgdn},
      {"\x1b[5;3~", key::alt_pgup},
      {"\x1b[2;5~", key::ctrl_ins},
      {"\x1b[3;5~", key::ctrl_del},
      {"\x1b[2;3~", key::alt_ins},
      {"\x1b[Z", key::shift_tab},
      {"\x1b\t", key::shift_tab},
      {"\x1b" "x", key::alt_x},
      {"\x1b" "1", key::alt_1},
      {"\x1b-", key::alt_minus},
      {"\x1b=", key::alt_equals},
      {"\x1b\x1b", key::alt_esc},
      {"\x1b\x7f", key::alt_backspace},
      {"\x1b\r", key::alt_enter},
      {"\x1b", key::esc},
      {std::string(1, '\0'), key::ctrl_2},
      {"\x03", key::ctrl_c},
      {"\r", key::enter},
      {"\n", key::ctrl_enter},
      {"\x7f", key::backspace},
      {"\x08", key::ctrl_backspace},
      {"\x1b[9;5u", key::ctrl_tab},
      {"\x1b[49;5u", 0xFF02},
      {"\x1b[13;5u", key::ctrl_enter},
      {"\x1b[27;5;13~", key::ctrl_enter},
      {"\x1b[127;5u", key::ctrl_backspace},
      {"\x1bOq", '1'},
      {"\x1bOM", key::enter},
      {"\x1bO5m", key::ctrl_keypad_minus},
      {"\x1bO5k", key::ctrl_keypad_plus},
      {"\x1bO5o", key::ctrl_keypad_slash},
      {"\x1bO5j", key::ctrl_keypad_star},
      {"\x1bO3o", key::alt_keypad_slash},
      {"\x1bO3M", key::alt_keypad_enter},
      {"a", 'a'},
      {"A", 'A'},
      {"\xd1\x80", 0xE0},
      {"\x1b[200~\x1b[A\x1b[201~", '['},
  });
}

TEST(TerminalKeyCodes, KittyTerminal) {
  KeyDecoderOptions options;
  options.kitty = true;
  check({
          {"\x1b[27u", key::esc},
          {"\x1b[57399;129u", '0'},
          {"\x1b[57400u", '1'},
          {"\x1b[57419u", key::up},
          {"\x1b[57423;5u", key::ctrl_home},
          {"\x1b[57411;5u", key::ctrl_keypad_star},
          {"\x1b[57414;3u", key::alt_keypad_enter},
          {"\x1b[1088::104;;1088u", 0xE0},
          {"\x1b[1092::97;3u", key::alt_a},
          {"\x1b[57442;5u", 0},
      },
      options);
}

}  // namespace
}  // namespace vorn
