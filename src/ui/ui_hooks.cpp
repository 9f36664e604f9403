/*
 * Fills the console hooks with this layer's functions; the two lambdas adapt signatures, fixing
 * redraw_state_field to no flush and swapping list_navigate's argument order.
 */
#include "ui/ui_hooks.h"

#include "console/console_hooks.h"
#include "ui/information_screen.h"
#include "ui/keybar.h"
#include "ui/list_window.h"
#include "ui/status_line.h"

namespace vorn {

void install_ui_hooks() {
  console_hooks.draw_bar = draw_keybar;
  console_hooks.function_key_available = function_key_available;
  console_hooks.show_information_screen = show_information_screen;
  console_hooks.redraw_state_field = [] { redraw_state_field(false); };
  console_hooks.move_list = [](ListRecord& list, std::uint16_t key) { list_navigate(key, list); };
}

}  // namespace vorn
