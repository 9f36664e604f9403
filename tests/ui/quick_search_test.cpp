/*
 * Drives quick_search_key one key at a time over small lists and checks, after each key, the
 * selected item, the typed prefix, whether a beep sounded and that the selection stays in view.
 * The fixture gives the error beep a clock that jumps far ahead at each reading, so every beep
 * counts, and empties the global search text before each test. Items are found through
 * QuickSearchItems, which holds a count, a text function and a context pointer to a vector of
 * texts.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "ui/list_window.h"
#include "ui/quick_search.h"
#include "ui_fixture.h"

namespace vorn {
namespace {

// Every beep sounds: the clock moves on by more than the beep's two seconds at each look.
std::int64_t far_apart_clock() {
  // The counter lives on across tests, so the readings keep growing; only their 5000 gaps matter.
  static std::int64_t now = 0;
  return now += 5000;
}

// One key of a script and what must hold after it: the selection, the text typed so far and
// whether it beeped.
struct Step {
  std::uint16_t key;
  int selection;
  std::string_view typed;
  bool beeps;
};

class QuickSearchTest : public UiTest {
 protected:
  // The beep gets the jumping clock, and the search text is global, so it is emptied before each
  // test.
  QuickSearchTest() {
    reset_error_beep(far_apart_clock);
    clear_quick_search();
  }
  // The destructor puts the beep back on its normal clock for the tests that follow.
  ~QuickSearchTest() override { reset_error_beep(); }

  // The context is the vector of item texts; the index is assumed to lie within it.
  static std::string_view text_of(int index, void* context) {
    return (*static_cast<std::vector<std::string_view>*>(context))[static_cast<std::size_t>(index)];
  }

  // The texts are taken by value, so the pointer in items stays valid for the whole script. Every
  // key must be taken by quick search, and after each one the selection must lie within
  // top..top+rows-1.
  void run_steps(std::vector<std::string_view> texts, std::initializer_list<Step> steps) {
    ListRecord list;
    list.count = static_cast<int>(texts.size());
    list.rows = 3;
    const QuickSearchItems items{list.count, text_of, &texts};
    int step_number = 0;
    for (const Step& step : steps) {
      const int beeps_before = console.backend.beeps();
      EXPECT_TRUE(quick_search_key(step.key, list, items));
      const std::string_view typed(quick_search_text.text.data(), static_cast<std::size_t>(quick_search_text.length));
      EXPECT_EQ(list.selection, step.selection) << "step " << step_number;
      EXPECT_EQ(typed, step.typed) << "step " << step_number;
      EXPECT_EQ(console.backend.beeps() > beeps_before, step.beeps) << "step " << step_number;
      EXPECT_TRUE(list.selection >= list.top && list.selection < list.top + list.rows) << "step " << step_number;
      ++step_number;
    }
  }
};

TEST_F(QuickSearchTest, TypingTabAndStar) {
  // Matching ignores case: "a" first selects ABC1 at index 1. Tab beeps when the matching items
  // differ at the next character; "*" steps to the next match and wraps to the first; Backspace
  // drops a character and selects the first match again.
  run_steps({"zero", "ABC1", "abc2", "abd", "other"}, {
                                                          {'a', 1, "a", false},
                                                          {'B', 1, "aB", false},
                                                          {key::tab, 1, "aB", true},  // abc and abd differ
                                                          {'c', 1, "aBc", false},
                                                          {key::tab, 1, "aBc", true},  // abc1 and abc2 differ
                                                          {'*', 2, "aBc", false},
                                                          {'*', 1, "aBc", false},  // wraps to the top
                                                          {key::tab, 2, "aBc", false},  // the third Tab acts as "*"
                                                          {'x', 2, "aBc", true},        // no item starts so
                                                          {key::backspace, 1, "aB", false},
                                                          {key::backspace, 1, "a", false},
                                                          {key::backspace, 0, "", false},
                                                          {'*', 0, "", true},
                                                          {'o', 4, "o", false},
                                                      });
}

TEST_F(QuickSearchTest, TabCompletesWhatAllMatchingItemsShare) {
  // "k" matches kernel32.dll and KERNELBASE.dll, which share "kernel" regardless of case, so Tab
  // completes that far; once only one item matches, Tab completes it whole and a further Tab
  // beeps.
  run_steps({"kernel32.dll", "KERNELBASE.dll", "user32.dll"}, {
                                                                  {'k', 0, "k", false},
                                                                  {key::tab, 0, "kernel", false},
                                                                  {'3', 0, "kernel3", false},
                                                                  {key::tab, 0, "kernel32.dll", false},
                                                                  {key::tab, 0, "kernel32.dll", true},
                                                              });
}

TEST_F(QuickSearchTest, CyrillicLettersFoldAndThePrefixHoldsThirtyTwo) {
  const std::string lower = "\xA0\xA1";  // CP866 lower-case letters
  const std::string upper = "\x80\x81";
  const std::string long_name(40, 'n');
  // The lower-case byte matches the item written with the upper-case pair, while the typed text
  // keeps the byte as typed.
  run_steps({"x", upper, long_name}, {{static_cast<std::uint8_t>(lower[0]), 1, "\xA0", false}});
  clear_quick_search();
  ListRecord list;
  list.count = 3;
  list.rows = 3;
  std::vector<std::string_view> texts{"x", upper, long_name};
  const QuickSearchItems items{3, text_of, &texts};
  // Thirty-two letters fill the prefix; the thirty-third is refused with a beep and the length
  // stays 32.
  for (int typed = 0; typed < 32; ++typed) quick_search_key('n', list, items);
  EXPECT_EQ(quick_search_text.length, 32);
  const int beeps_before = console.backend.beeps();
  quick_search_key('n', list, items);
  EXPECT_EQ(quick_search_text.length, 32);
  EXPECT_GT(console.backend.beeps(), beeps_before);
}

TEST_F(QuickSearchTest, ExtendedKeysAreNotTakenAndNavigationClearsThePrefix) {
  ListRecord list;
  list.count = 2;
  list.rows = 2;
  std::vector<std::string_view> texts{"ab", "ac"};
  const QuickSearchItems items{2, text_of, &texts};
  // Navigation keys are not taken, so the list's own handling gets them.
  EXPECT_FALSE(quick_search_key(key::down, list, items));
  EXPECT_FALSE(quick_search_key(key::enter, list, items));
  EXPECT_TRUE(quick_search_key('a', list, items));
  EXPECT_EQ(quick_search_text.length, 1);
  list_navigate(key::down, list);
  EXPECT_EQ(quick_search_text.length, 0);
}

}  // namespace
}  // namespace vorn
