// The call from the file history to whatever keeps it beyond the run: told of each file the
// user removes from it. The shell installs it; until then nothing is kept.
#pragma once

#include <string_view>

namespace vorn {

extern void (*history_file_removed)(std::string_view name);

}  // namespace vorn
