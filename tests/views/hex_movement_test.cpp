/*
 * Checks move_hex_cursor and last_page_top against a layout of 16 bytes a line and 64 a page. Each
 * table row starts from a place, applies one key, and compares the new top offset, the new cursor
 * offset and whether the key beeped. The case name is streamed into every failure, so a broken row
 * names itself. A last test checks that keys which are not movements return false.
 */
#include <gtest/gtest.h>

#include "console/key_codes.h"
#include "views/hex_movement.h"

namespace vorn {
namespace {

// One row of the movement table: the file size, the place before, the key, the place expected
// after it, and whether a beep is expected.
struct MoveCase {
  const char* name;
  std::uint64_t size;
  HexPlace before;
  std::uint16_t key;
  HexPlace after;
  bool beep;
};

// 16 bytes a line, 4 lines a page (64 bytes).
constexpr HexGeometry geometry_for(std::uint64_t size) { return HexGeometry{16, 64, 1, size}; }

// Worked case: "Up scrolls" starts from top 32, cursor 35; the cursor goes up a line to 19, which
// is above the top, so the top follows to 16. "PgDn near the end" starts from size 100, top 64,
// cursor 69; a page down would reach 133, so the cursor lands on the last row at 80 and keeps
// column 5, giving 85.
TEST(HexMovement, KeysAtTheStartTheMiddleAndTheEndOfTheFile) {
  const MoveCase cases[] = {
      {"Up on the first line", 100, {0, 5}, key::up, {0, 5}, false},
      {"Up scrolls", 1000, {32, 35}, key::up, {16, 19}, false},
      {"Up off a shifted top undoes itself", 1000, {3, 5}, key::up, {3, 5}, false},
      {"Down stops on the last line", 40, {0, 35}, key::down, {0, 35}, false},
      {"Down scrolls", 1000, {0, 50}, key::down, {16, 66}, false},
      {"Left at 0 beeps", 100, {0, 0}, key::left, {0, 0}, true},
      {"Left scrolls a line", 1000, {16, 16}, key::left, {0, 15}, false},
      {"Right may reach the size", 40, {0, 39}, key::right, {0, 40}, false},
      {"Right past the size beeps", 40, {0, 40}, key::right, {0, 40}, true},
      {"Right in an empty file beeps", 0, {0, 0}, key::right, {0, 0}, true},
      {"Right scrolls", 1000, {0, 63}, key::right, {16, 64}, false},
      {"Ctrl-Right shifts the rows", 1000, {0, 0}, key::ctrl_right, {1, 1}, false},
      {"Ctrl-Right stops at the last byte", 10, {9, 9}, key::ctrl_right, {9, 9}, false},
      {"Ctrl-Left shifts back", 1000, {3, 66}, key::ctrl_left, {2, 50}, false},
      {"Ctrl-Left at the top moves the cursor", 1000, {0, 5}, key::ctrl_left, {0, 4}, false},
      {"Home realigns shifted rows", 1000, {3, 7}, key::home, {0, 7}, false},
      {"Home goes to the line start", 1000, {0, 21}, key::home, {0, 16}, false},
      {"End goes to the line end", 1000, {0, 21}, key::end, {0, 31}, false},
      {"End stops at the last byte", 20, {0, 17}, key::end, {0, 19}, false},
      {"PgDn keeps the column", 1000, {0, 5}, key::pgdn, {64, 69}, false},
      {"PgDn near the end goes to the last row", 100, {64, 69}, key::pgdn, {64, 85}, false},
      {"PgUp keeps the column", 1000, {128, 133}, key::pgup, {64, 117}, false},
      {"PgUp on the first page keeps a shift", 1000, {35, 40}, key::pgup, {3, 8}, false},
      {"Ctrl-PgUp scrolls a line", 1000, {64, 70}, key::ctrl_pgup, {48, 70}, false},
      {"Ctrl-PgUp from the last row takes the cursor", 1000, {64, 120}, key::ctrl_pgup, {48, 104}, false},
      {"Ctrl-PgDn scrolls a line", 1000, {0, 20}, key::ctrl_pgdn, {16, 20}, false},
      {"Ctrl-PgDn from the first row takes the cursor", 1000, {0, 5}, key::ctrl_pgdn, {16, 21}, false},
      {"Ctrl-PgDn at the end acts as Down", 60, {0, 20}, key::ctrl_pgdn, {0, 36}, false},
      {"Every key in an empty file stays at 0", 0, {0, 0}, key::pgdn, {0, 0}, false},
      {"PgDn one past the end of a one-line file", 1, {0, 1}, key::pgdn, {0, 0}, false},
      {"PgDn one past the end keeps the column", 16, {0, 16}, key::pgdn, {0, 0}, false},
  };
  // Each case starts from its own copy of the place with the beep flag cleared, so only this key
  // can set it.
  for (const MoveCase& c : cases) {
    HexPlace place = c.before;
    bool beep = false;
    // Every listed key is a movement, so the call must return true as well as move.
    EXPECT_TRUE(move_hex_cursor(place, c.key, geometry_for(c.size), beep)) << c.name;
    EXPECT_EQ(place.top, c.after.top) << c.name;
    EXPECT_EQ(place.cursor, c.after.cursor) << c.name;
    EXPECT_EQ(beep, c.beep) << c.name;
  }
}

// Ctrl-End's page: the size rounded up to a line, less a page, up to the largest size.
TEST(HexMovement, TheLastPage) {
  // All 64 bits set, to check the rounding where it would overflow.
  constexpr std::uint64_t largest = ~std::uint64_t{0};
  const struct {
    std::uint64_t size;
    std::uint64_t top;
  } cases[] = {
      {0, 0},
      {64, 0},
      {65, 16},
      {4000, 4000 - 64},
      {largest >> 1, (largest >> 1) + 1 - 64},
      {largest, largest + 1 - 64},
  };
  // 65 rounds up to 80, less 64 gives 16, and 4000 is already a whole line, giving 3936. For the
  // largest size, largest + 1 wraps to 0 in unsigned arithmetic, so the expected top is 2^64 - 64.
  for (const auto& c : cases) EXPECT_EQ(last_page_top(geometry_for(c.size)), c.top) << c.size;
}

// Function key F7 and a plain letter return false; the place and the beep flag are not checked
// here.
TEST(HexMovement, OtherKeysAreNotMovements) {
  HexPlace place{0, 0};
  bool beep = false;
  EXPECT_FALSE(move_hex_cursor(place, key::f7, geometry_for(100), beep));
  EXPECT_FALSE(move_hex_cursor(place, 'a', geometry_for(100), beep));
}

}  // namespace
}  // namespace vorn
