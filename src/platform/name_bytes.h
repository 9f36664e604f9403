// File names as the program's CP866 tables see them. Names keep their native bytes for every
// system call; where a name is compared, sorted, matched or (until the screen takes UTF-8
// text) shown, it is read as UTF-8 and each character becomes its CP866 byte, "?" where CP866
// has none and for invalid bytes and control characters, so that nothing in a name can act
// on the terminal.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

std::string name_as_cp866(std::string_view name);

}  // namespace vorn
