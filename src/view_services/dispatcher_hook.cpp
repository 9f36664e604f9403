/*
 * Holds the installed common-key dispatcher and forwards keys to it, or beeps and keeps the mode.
 */
#include "view_services/dispatcher_hook.h"

#include "console/error_beep.h"

namespace vorn {

CommonKeyDispatcher common_key_dispatcher = nullptr;

int hand_to_dispatcher(int mode, std::uint16_t key, std::string_view help_section) {
  if (common_key_dispatcher != nullptr) return common_key_dispatcher(mode, key, help_section);
  error_beep();
  return mode;
}

}  // namespace vorn
