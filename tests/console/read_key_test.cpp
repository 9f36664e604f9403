/*
 * Tests of read_key and its relatives, which add to read_raw_key the key filter, the Esc counter,
 * Ctrl-C handling, function-key checks against a keybar, bar redraws as modifiers change, and
 * hooks for the information screen, the calculator and an input character map. The ReadKey fixture
 * resets the globals that record hook calls and installs a draw_bar recorder and an availability
 * check in which only F1 depends on the Keybar. Further tests cover the dropping of repeated
 * navigation keys under type-ahead, the Esc poll of escape_pressed, and console resizes that
 * restart the program or wait while the size is unusable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "headless_run.h"

namespace vorn {

// Stands for the keybar record of the layer above: which F-keys are available.
struct Keybar {
  // The fixture's availability hook reads only this field, and only for F1.
  bool f1_available;
};

namespace {

using testing::HeadlessConsole;

// One draw_bar call: the keybar passed, which is null for default_bar_only, and the variant drawn.
struct BarDrawn {
  const Keybar* bar;
  BarVariant variant;
  friend bool operator==(const BarDrawn&, const BarDrawn&) = default;
};
// The hooks are a free function and captureless lambdas, so what they record lives at namespace
// scope, and the ReadKey constructor resets it before each test.
std::vector<BarDrawn> bars_drawn;
int information_screens = 0;
int calculator_opened = 0;

void record_bar(const Keybar* bar, BarVariant variant) { bars_drawn.push_back({bar, variant}); }

class ReadKey : public ::testing::Test {
 protected:
  ReadKey() {
    bars_drawn.clear();
    information_screens = 0;
    calculator_opened = 0;
    console_hooks.draw_bar = record_bar;
    // Index 0 is F1 and follows the keybar's flag; every other function key is available.
    console_hooks.function_key_available = [](const Keybar& record, BarVariant, int index) {
      return index != 0 || record.f1_available;
    };
  }
  HeadlessConsole console;
  Keybar bar{false};
};

TEST_F(ReadKey, KeyFilterMakesTheAltAndShiftForms) {
  console.keys("Alt-Keypad-* Shift-Ins Shift-Del Shift-Keypad-Del x");
  EXPECT_EQ(read_key(&bar), key::alt_keypad_star);
  EXPECT_EQ(read_key(&bar), key::shift_ins);
  EXPECT_EQ(read_key(&bar), key::shift_del);
  EXPECT_EQ(read_key(&bar), key::shift_del);
  // An Alt event with character 0xF0 and no scan code, read after x, which the filter gives as
  // Alt-/.
  console.backend.queue_event({true, 0, 0, 0xF0, control_key::left_alt});
  EXPECT_EQ(read_key(&bar), 'x');
  EXPECT_EQ(read_key(&bar), key::alt_slash);
}

TEST_F(ReadKey, CountsEscapesAndEndsOnCtrlC) {
  // escape_count counts Esc presses in a row, and any other key sets it back to 0.
  console.keys("Esc Esc");
  read_key(&bar);
  read_key(&bar);
  EXPECT_EQ(program.escape_count, 2);
  console.keys("a");
  read_key(&bar);
  EXPECT_EQ(program.escape_count, 0);

  console.keys("Ctrl-C");
  try {
    read_key(&bar);
    FAIL() << "Ctrl-C did not end the program";
  } catch (const ProgramExit& exit) {
    // Ctrl-C ends the program by throwing ProgramExit out of read_key.
    EXPECT_EQ(exit.message, "Ctrl-Break pressed");
  }
}

TEST_F(ReadKey, RefusesUnavailableFunctionKeysWithABeep) {
  console.keys("F1 F2");
  // F1 is refused with a beep and skipped, so the next key, F2, is returned.
  EXPECT_EQ(read_key(&bar), key::f2);
  EXPECT_EQ(console.backend.beeps(), 1);

  // error_beep sounds at most once in two seconds, so the limit is reset before the second refusal
  // is expected to beep.
  reset_error_beep();
  console.keys("Shift-F1 x");
  EXPECT_EQ(read_key(no_bar), 'x');  // no bar: every function key is refused
  EXPECT_EQ(console.backend.beeps(), 2);

  console.keys("F1");
  EXPECT_EQ(read_key(default_bar_only), key::f1);  // no key is checked
}

TEST_F(ReadKey, BarFollowsModifierPressAndRelease) {
  // Each modifier press or release redraws the bar in the matching variant, after one plain draw
  // at the start: five draws for four changes.
  console.keys("+Alt -Alt +Shift -Shift x");
  EXPECT_EQ(read_key(&bar), 'x');
  const std::vector<BarDrawn> expected = {{&bar, BarVariant::plain}, {&bar, BarVariant::alt},
                                          {&bar, BarVariant::plain}, {&bar, BarVariant::shift},
                                          {&bar, BarVariant::plain}};
  EXPECT_EQ(bars_drawn, expected);

  bars_drawn.clear();
  console.keys("+Ctrl x");
  read_key(default_bar_only);
  // With default_bar_only the bar is drawn with a null keybar, and the Ctrl press redraws it
  // plain.
  EXPECT_EQ(bars_drawn, (std::vector<BarDrawn>{{nullptr, BarVariant::plain}, {nullptr, BarVariant::plain}}));
}

TEST_F(ReadKey, CtrlWithAltShowsTheInformationScreen) {
  console_hooks.show_information_screen = [] { ++information_screens; };
  // Holding Ctrl and Alt together calls the hook once; the releases and x do not call it again.
  console.keys("+Ctrl +Alt -Alt -Ctrl x");
  EXPECT_EQ(read_key(&bar), 'x');
  EXPECT_EQ(information_screens, 1);
}

TEST_F(ReadKey, AltEqualsOpensTheCalculatorOnce) {
  console_hooks.open_calculator = [] {
    ++calculator_opened;
    EXPECT_EQ(key_filter(key::alt_equals), 0);  // already open: nothing
  };
  console.keys("Alt-= y");
  // The calculator hook runs inside the key filter and Alt-= itself is not returned, so the next
  // key, y, is.
  EXPECT_EQ(read_key(&bar), 'y');
  EXPECT_EQ(calculator_opened, 1);
}

TEST_F(ReadKey, ViewKeysClearTheUntouchedFlagButEnterAndF4) {
  program.view_untouched = true;
  console.keys("Enter F4");
  // Enter and F4 leave view_untouched set, while Down clears it.
  read_view_key(default_bar_only);
  read_view_key(default_bar_only);
  EXPECT_TRUE(program.view_untouched);
  console.keys("Down");
  read_view_key(default_bar_only);
  EXPECT_FALSE(program.view_untouched);
}

// Only the auto-repeat of a held navigation key waiting behind it is dropped; every other key
// typed ahead is read in order.
TEST(TypeAhead, KeysAreKeptButARunOfTheSameNavigationKey) {
  struct Case {
    const char* keys;
    std::vector<std::uint16_t> read;
  };
  for (const Case& c : std::vector<Case>{
           {"a b Enter Esc", {'a', 'b', key::enter, key::esc}},
           {"F5 1 a 2 b Enter", {key::f5, '1', 'a', '2', 'b', key::enter}},
           {"Down Down Down Down", {key::down}},
           {"Down Down x Down Down", {key::down, 'x', key::down}},
           {"Down Up Up PgDn PgDn", {key::down, key::up, key::pgdn}},
           {"+Ctrl Left Left Left PgUp -Ctrl Left", {key::ctrl_left, key::ctrl_pgup, key::left}},
           {"Home Home End End", {key::home, key::home, key::end, key::end}},
           {"x x x", {'x', 'x', 'x'}},
       }) {
    HeadlessConsole typed;
    // Under type-ahead a run of the same navigation key collapses to its first press, while Home,
    // End and characters keep every press.
    typed.backend.set_type_ahead(true);
    typed.keys(c.keys);
    std::vector<std::uint16_t> read;
    try {
      // Reading ends when the headless input runs out and throws InputExhausted.
      for (;;) read.push_back(read_key(default_bar_only));
    } catch (const InputExhausted&) {
    }
    EXPECT_EQ(read, c.read) << c.keys;
  }
}

TEST_F(ReadKey, InputMapReplacesCharactersOnly) {
  // Maps a to b and leaves every other byte as it is.
  console_hooks.map_input_character = [](std::uint8_t c) -> std::uint8_t { return c == 'a' ? 'b' : c; };
  console.keys("a F5");
  push_key('a');
  EXPECT_EQ(read_raw_key(), 'b');  // pushed keys are mapped too
  EXPECT_EQ(read_raw_key(), 'b');
  // F5 is not a character, so the map does not touch it.
  EXPECT_EQ(read_raw_key(), key::f5);
}

// The Esc poll of a long operation takes the Esc out of what was typed meanwhile; every other
// key stays waiting and acts afterwards, in its order.
TEST(EscapePressed, TakesTheEscAndKeepsTheOtherKeys) {
  struct Case {
    const char* keys;
    bool esc;
    std::vector<std::uint16_t> left;
  };
  for (const Case& c : std::vector<Case>{
           {"a Esc c", true, {'a', 'c'}},
           {"F5 x", false, {key::f5, 'x'}},
           {"Esc Esc", true, {key::esc}},
           {"", false, {}},
       }) {
    HeadlessConsole console;
    console.backend.set_type_ahead(true);
    console.keys(c.keys);
    // Only one Esc is taken: with Esc Esc, the second stays to be read.
    EXPECT_EQ(escape_pressed(), c.esc) << c.keys;
    std::vector<std::uint16_t> left;
    try {
      for (;;) {
        // Events that give no key read as 0 and are left out of the comparison.
        if (const std::uint16_t code = read_raw_key(); code != 0) left.push_back(code);
      }
    } catch (const InputExhausted&) {
    }
    EXPECT_EQ(left, c.left) << c.keys;
  }
}

TEST(ConsoleResize, NewGeometryThenRestart) {
  HeadlessConsole console;
  console.keys("Resize:100x30 a");
  // A resize to a usable size stores the new geometry and throws RestartJump, and the key after it
  // is read next.
  EXPECT_THROW(read_raw_key(), RestartJump);
  EXPECT_EQ(screen_cols, 100);
  EXPECT_EQ(screen_rows, 30);
  // view_rows is the screen rows less two, so 30 gives 28.
  EXPECT_EQ(view_rows, 28);
  EXPECT_EQ(read_raw_key(), 'a');
}

TEST(ConsoleResize, UnusableSizeShowsTheMessageAndWaits) {
  HeadlessConsole console;
  console.keys("Resize:60x20 x Resize:90x30");
  // 60x20 is unusable, so x is ignored while waiting, and the usable 90x30 ends the wait with
  // RestartJump.
  EXPECT_THROW(read_raw_key(), RestartJump);
  EXPECT_EQ(screen_cols, 90);

  console.keys("Resize:70x22");
  EXPECT_THROW(read_raw_key(), InputExhausted);
  // With no key left, the wait throws InputExhausted. The 34-character message is centred on the
  // new 70 columns at (70 - 34) / 2 = 18, on row 22 / 2 = 11.
  EXPECT_EQ(console.row(11), std::string(18, ' ') + "Unsupported videomode 70x22 (5920)");
}

// While the size is unusable, the keys that quit still quit: Esc, F10 (which leaves the file
// times alone) and Ctrl-C; other keys wait.
TEST(ConsoleResize, QuitKeysEndTheWaitForAUsableSize) {
  struct Case {
    const char* keys;
    bool keeps_times;
    const char* message;
  };
  for (const Case& c : {Case{"Esc", false, ""}, Case{"F10", true, ""}, Case{"Ctrl-C", false, "Ctrl-Break pressed"}}) {
    HeadlessConsole console;
    // Static so that the captureless hook lambda can set it; it is reset for each case.
    static bool times_kept;
    times_kept = false;
    console_hooks.keep_file_times = [] { times_kept = true; };
    // x and Alt-F10 do not end the wait; only the case's key does.
    console.keys(std::string("Resize:60x20 x Alt-F10 ") + c.keys);
    try {
      read_raw_key();
      ADD_FAILURE() << c.keys << " did not quit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.message, c.message) << c.keys;
    }
    EXPECT_EQ(times_kept, c.keeps_times) << c.keys;
  }
}

}  // namespace
}  // namespace vorn
