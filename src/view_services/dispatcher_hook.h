// The views hand every key they do not handle to the common commands, which sit above them:
// the core installs its dispatcher here at start-up.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

using CommonKeyDispatcher = int (*)(int mode, std::uint16_t key, std::string_view help_section);

extern CommonKeyDispatcher common_key_dispatcher;

// The next mode after the common commands handled `key`; without a dispatcher the key is
// refused with a beep and the mode stays.
int hand_to_dispatcher(int mode, std::uint16_t key, std::string_view help_section);

}  // namespace vorn
