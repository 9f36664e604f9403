/*
 * Clears the view area, reads a key with the default bar only, and maps it through
 * mode_switch_key; a negative result beeps, the same mode loops again, and any other mode is
 * returned.
 */
#include "core/unbuilt_view.h"

#include "console/keyboard.h"
#include "console/screen.h"
#include "core/mode_keys.h"
#include "core/quick_leave.h"
#include "core/settings.h"
#include "ui/messages.h"

namespace vorn {

int unbuilt_view(int mode) {
  const QuickLeave quick_leave;
  for (;;) {
    clear_view_rows(1, view_rows, palette_colour(palette_index::view_text));
    const int next = mode_switch_key(read_view_key(default_bar_only), mode);
    if (next < 0) {
      error_beep();
    } else if (next != mode) {
      return next;
    }
  }
}

}  // namespace vorn
