/*
 * Turns differences between two modifier states into key events, and maps the Linux console's
 * shift-state bits onto control-state bits. modifier_change_events walks a fixed table of the five
 * modifier keys in order. It emits one press or release for each key whose bit differs, and the
 * state it carries is updated as it goes, so each event shows every key changed so far.
 */
#include "platform/terminal_modifiers.h"

#include <array>

#include "platform/key_sequence_keys.h"

namespace vorn {

std::vector<KeyEvent> modifier_change_events(std::uint32_t before, std::uint32_t after) {
  struct Modifier {
    std::uint32_t bit;
    KeyIdentity key;
  };
  static constexpr std::array<Modifier, 5> modifiers = {{{control_key::shift, keys::left_shift},
                                                         {control_key::left_ctrl, keys::left_ctrl},
                                                         {control_key::right_ctrl, keys::right_ctrl},
                                                         {control_key::left_alt, keys::left_alt},
                                                         {control_key::right_alt, keys::right_alt}}};
  std::vector<KeyEvent> events;
  // Non-modifier bits are taken from `after` at once and modifier bits from `before`, so each
  // event's modifier bits differ from the previous state by its own key only.
  std::uint32_t state = (before & modifier_bits) | (after & ~modifier_bits);
  for (const Modifier& modifier : modifiers) {
    if ((before & modifier.bit) == (after & modifier.bit)) continue;
    state = (state & ~modifier.bit) | (after & modifier.bit);
    events.push_back(key_event(modifier.key, state, (after & modifier.bit) != 0));
  }
  return events;
}

std::uint32_t linux_shift_state(int bits) {
  std::uint32_t state = 0;
  if ((bits & 1) != 0) state |= control_key::shift;
  if ((bits & 2) != 0) state |= control_key::right_alt;
  if ((bits & 4) != 0) state |= control_key::left_ctrl;
  if ((bits & 8) != 0) state |= control_key::left_alt;
  return state;
}

}  // namespace vorn
