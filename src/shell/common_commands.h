// The commands shared by the three views: every key a view does not handle itself comes here.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

// Runs the common command of `key` in `mode`; returns the mode to continue in (0 ends the
// program). `help_section` names the view's help text.
int dispatch_common_key(int mode, std::uint16_t key, std::string_view help_section);

// Installs the dispatcher for the views.
void install_common_commands();

}  // namespace vorn
