// The calls from the file history to whatever keeps it beyond the run: told of each file the
// user removes from it and of each entry renamed. The shell installs them; until then nothing
// is kept.
#pragma once

#include <string_view>

namespace vorn {

extern void (*history_file_removed)(std::string_view name);
extern void (*history_file_renamed)(std::string_view old_name, std::string_view new_name);

}  // namespace vorn
