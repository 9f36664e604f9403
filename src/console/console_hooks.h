// Calls from the console layer up into layers built on top of it. The console cannot include
// them, so each layer installs its functions here at start-up; an empty hook does nothing.
#pragma once

#include <cstdint>

namespace vorn {

struct Keybar;
struct ListRecord;

// The four variants of a function-key bar, in the order of the keybar record.
enum class BarVariant : std::uint8_t { plain = 0, ctrl = 1, alt = 2, shift = 3 };

struct ConsoleHooks {
  // Draws the function-key bar: variant `variant` of `bar`, or the blank bar for nullptr.
  void (*draw_bar)(const Keybar* bar, BarVariant variant) = nullptr;
  // True when function key `index` (0 = F1 .. 11 = F12) is available in `variant` of `bar`.
  bool (*function_key_available)(const Keybar& bar, BarVariant variant, int index) = nullptr;
  // Shows the information screen; returns once Ctrl or Alt is released.
  void (*show_information_screen)() = nullptr;
  // Rebuilds the state field of the status line without flushing it.
  void (*redraw_state_field)() = nullptr;
  // Opens the calculator window (Alt-=).
  void (*open_calculator)() = nullptr;
  // The input map of the active translation table: the character a typed character becomes.
  std::uint8_t (*map_input_character)(std::uint8_t character) = nullptr;
  // Moves the position of a list window that has items by a navigation key (Home, Up, PgUp,
  // End, Down, PgDn).
  void (*move_list)(ListRecord& list, std::uint16_t key) = nullptr;
  // F10 quits: the times of a written file are left as they are.
  void (*keep_file_times)() = nullptr;
  // True when the open file's size on disk is no longer the size it had when last read.
  bool (*open_file_resized)() = nullptr;
  // The screen is shown and a key is about to be waited for: the moment for work put off
  // until the first frame is on the screen. True when it showed something on the screen.
  bool (*screen_shown)() = nullptr;
};

extern ConsoleHooks console_hooks;

}  // namespace vorn
