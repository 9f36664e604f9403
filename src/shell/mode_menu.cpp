/*
 * Shows the three modes in a list with the current one preselected. It returns the mode picked by
 * line or by F1..F4, or the unchanged mode when the list ends otherwise.
 */
#include "shell/mode_menu.h"

#include <array>
#include <string_view>

#include "console/key_codes.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"

namespace vorn {
namespace {

constexpr std::array<std::string_view, 3> mode_items = {"        Text", "        Hex", "        Decode"};
constexpr std::array<std::uint16_t, 4> mode_menu_keys = {key::f1, key::f2, key::f3, key::f4};
// F1 Text, F2 Hex, F3 Decode, F4 Next.
constexpr Keybar mode_menu_bar = compact_bar(
    {label_number("Text"), label_number("Hex"), label_number("Decode"), label_number("Next"), 0, 0, 0, 0, 0, 0, 0, 0});
constexpr int mode_menu_width = 21;

int mode_of_end_key(std::uint16_t key, int mode) {
  if (key == key::f4) return mode % 3 + 1;
  // For F1, F2 or F3, the key's distance from F1 plus one is the mode; F1 gives 1.
  return key - key::f1 + 1;
}

}  // namespace

int run_mode_menu(int mode) {
  ListRecord list;
  list_initialise(list, " Select mode ", mode_menu_width);
  list_set_items(list, static_cast<int>(mode_items.size()));
  list.keybar = &mode_menu_bar;
  list.end_keys = mode_menu_keys;
  // Items are indexed from 0 and modes from 1, so mode - 1 preselects the current mode, and result
  // + 1 turns a picked index back into a mode.
  const int result = run_menu(list, mode_items, mode - 1);
  if (result >= 0) return result + 1;
  // An end key closed the list; list.ending_key tells which one.
  if (result == list_end_key) return mode_of_end_key(list.ending_key, mode);
  return mode;
}

}  // namespace vorn
