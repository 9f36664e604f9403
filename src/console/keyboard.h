// Keyboard input: console key events become 16-bit key codes, the modifier state is kept, the
// program can press keys itself through the pending-key stack, and a few program-wide keys are
// handled by the key filter.
#pragma once

#include <cstdint>

#include "console/console_hooks.h"

namespace vorn {

struct Keybar;
struct ListRecord;

// The function-key bar of a key read: a keybar record; none (the blank bar is shown and every
// function key is refused); or the default bar only (no function key is checked).
struct BarChoice {
  const Keybar* record = nullptr;
  bool default_only = false;
  constexpr BarChoice() = default;
  // Implicit, so that a bar's record can be passed as it is.
  constexpr BarChoice(const Keybar* bar) : record(bar) {}
  constexpr BarChoice(const Keybar* bar, bool only_default) : record(bar), default_only(only_default) {}
};
inline constexpr BarChoice no_bar{};
inline constexpr BarChoice default_bar_only{nullptr, true};

inline constexpr int pending_key_capacity = 128;

// The control-key state of the last key event read from the console.
extern std::uint32_t modifier_state;

bool alt_held();
bool ctrl_held();
bool shift_held();

// The next keystroke's key code, or 0 for an event that gives no key.
std::uint16_t read_raw_key();
// The next non-zero key code after the key filter, while `bar` is shown.
std::uint16_t read_key(BarChoice bar);
// read_key for the views: honours the search-key exchange and clears the untouched flag. When
// the open file changed its size on disk, Ctrl-F4 (read the file anew) comes first and the key
// that was read comes at the next call, so the view never works on bytes the file lost.
std::uint16_t read_view_key(BarChoice bar);
// read_key that also moves the list's position by the navigation keys.
std::uint16_t read_list_key(BarChoice bar, ListRecord& list);
// The program-wide keys: Ctrl-C, Alt-=, the Alt and Shift forms, the Esc counter.
std::uint16_t key_filter(std::uint16_t code);

void push_key(std::uint16_t code);
// The next read_key gives `code` (a key read_key gave) again, as it was, before anything waiting:
// a notice closed by a key leaves that key to the program.
void hand_key_on(std::uint16_t code);
void clear_pending_keys();
int pending_key_count();

// The character of the last key::typed_text read.
char32_t typed_character();

// True when the last key read came from a paste.
bool key_was_pasted();
// Drops the rest of the paste the last key came from (a field that holds no more).
void discard_rest_of_paste();

// True when an Esc is among the keystrokes waiting, which it takes out; the others stay waiting.
bool escape_pressed();

// Moves the recorded Shift navigation keys onto the pending keys, in the order typed.
void replay_navigation();
void clear_navigation_record();

// Puts the keyboard state back to its start-up state (a new run in the same process).
void reset_keyboard();

}  // namespace vorn
