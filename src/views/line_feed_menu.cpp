/*
 * Shows a four-item list window for the line feed, with F1 to F4 as shortcuts for the items, and
 * turns the menu's result into a LineFeed value.
 */
#include "views/line_feed_menu.h"

#include <array>
#include <string_view>

#include "console/key_codes.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"

namespace vorn {
namespace {

constexpr std::array<std::string_view, 4> line_feed_items = {"       CR/LF", "       CR", "       LF", "       NULL"};
constexpr std::array<std::uint16_t, 4> line_feed_keys = {key::f1, key::f2, key::f3, key::f4};
constexpr Keybar line_feed_bar = compact_bar(
    {label_number("CR/LF"), label_number("CR"), label_number("LF"), label_number("NULL"), 0, 0, 0, 0, 0, 0, 0, 0});
constexpr int line_feed_menu_width = 21;

}  // namespace

LineFeed choose_line_feed(LineFeed current) {
  ListRecord list;
  list_initialise(list, " Select \"LineFeed\" ", line_feed_menu_width);
  list_set_items(list, static_cast<int>(line_feed_items.size()));
  list.keybar = &line_feed_bar;
  list.end_keys = line_feed_keys;
  const int result = run_menu(list, line_feed_items, static_cast<int>(current));
  if (result >= 0) return static_cast<LineFeed>(result);
  // An end key chooses directly: F1 to F4 map to 0 to 3, so F3 gives the third item, LF; the
  // LineFeed values must follow the items' order.
  if (result == list_end_key) return static_cast<LineFeed>(list.ending_key - key::f1);
  return current;
}

}  // namespace vorn
