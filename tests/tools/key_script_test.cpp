/*
 * Checks the key script parser on modifiers wrapped around a modified key, typed quoted text,
 * resize steps and tokens it must reject. events_of keeps only the key events of a parsed script
 * and fails the test on any parse error, so Resize steps never appear in its result.
 */
#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace vorn {
namespace {

std::vector<KeyEvent> events_of(std::string_view script) {
  const KeyScript parsed = parse_key_script(script);
  EXPECT_EQ(parsed.error, "") << script;
  std::vector<KeyEvent> events;
  for (const KeyScriptStep& step : parsed.steps)
    if (const auto* event = std::get_if<KeyEvent>(&step)) events.push_back(*event);
  return events;
}

// Every expected event in these tests carries the NumLock bit in its control state, so it is named
// once here.
constexpr std::uint32_t num_lock = control_key::num_lock;

// A modifier named in a key token is pressed with the key and released after it. When +Alt holds
// it beforehand, only the -Alt step releases it, so no extra release follows F6.
TEST(KeyScript, ModifiedKeysReleaseTheirModifiersUnlessHeld) {
  using namespace control_key;
  const std::vector<KeyEvent> alt_f6 = {{true, 0x75, 0x40, 0, left_alt | num_lock},
                                        {false, 0x12, 0x38, 0, num_lock}};
  EXPECT_EQ(events_of("Alt-F6"), alt_f6);

  const std::vector<KeyEvent> held = {{true, 0x12, 0x38, 0, left_alt | num_lock},
                                      {true, 0x75, 0x40, 0, left_alt | num_lock},
                                      {false, 0x12, 0x38, 0, num_lock}};
  EXPECT_EQ(events_of("+Alt Alt-F6 -Alt"), held);

  const std::vector<KeyEvent> capital = {{true, 'Q', 0x10, 'Q', shift | num_lock},
                                         {false, 0x10, 0x2A, 0, num_lock}};
  EXPECT_EQ(events_of("Q"), capital);
  EXPECT_EQ(events_of("Ctrl-Q").front(), (KeyEvent{true, 'Q', 0x10, 0x11, left_ctrl | num_lock}));
  EXPECT_EQ(events_of("Ctrl-Home").front().control_state, left_ctrl | num_lock | enhanced);
}

TEST(KeyScript, QuotedTextTypesEachCharacter) {
  std::string typed;
  // Only key-down events add a character. The lone quote after the first quoted text types a quote
  // character itself rather than opening a new text.
  for (const KeyEvent& event : events_of("\"a B\" \""))
    if (event.key_down) typed += static_cast<char>(event.character);
  EXPECT_EQ(typed, "a B\"");
  const auto cyrillic = events_of("\"\xD0\x96\"");  // U+0416 is 0x86 in CP866
  ASSERT_EQ(cyrillic.size(), 1u);
  EXPECT_EQ(cyrillic[0], (KeyEvent{true, 0, 0, 0x86, num_lock}));
}

TEST(KeyScript, ResizeStepsAndBadTokens) {
  const KeyScript resize = parse_key_script("a Resize:100x40");
  ASSERT_EQ(resize.steps.size(), 2u);
  EXPECT_EQ(std::get<ConsoleSize>(resize.steps[1]).columns, 100);
  EXPECT_EQ(std::get<ConsoleSize>(resize.steps[1]).rows, 40);

  // These are an unknown key, a modifier with no key, an unknown modifier, an unclosed quote, a
  // resize without both sizes, an unknown held modifier and a bare two-letter word. Each must set
  // an error.
  for (std::string_view bad : {"F13", "Alt-", "Hyper-x", "\"open", "Resize:10", "+Meta", "ab"})
    EXPECT_NE(parse_key_script(bad).error, "") << bad;
}

}  // namespace
}  // namespace vorn
