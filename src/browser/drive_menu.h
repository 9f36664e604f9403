// The drive menu: a one-line bar of the mounted file systems, lettered A, B, C ... in mount
// order, with the device of the selected one under it; choosing one changes to its mount
// point.
#pragma once

#include <string_view>

namespace vorn {

inline constexpr int drive_menu_escaped = -1;

// The letter of the mount that holds `directory` (the longest mount point above it), or 0.
char drive_letter_of(std::string_view directory);

// Runs the menu with `current` preselected; 0 when the working directory was changed to the
// chosen mount, drive_menu_escaped for Esc, else the errno of the failed change.
int drive_menu(char current);

}  // namespace vorn
