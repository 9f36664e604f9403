// The call from the input histories to whatever keeps their texts beyond the run: told of
// each text entered, after the history took it. The shell installs it; until then nothing is
// kept.
#pragma once

#include <string_view>

namespace vorn {

extern void (*history_entry_added)(int history, std::string_view entry);

}  // namespace vorn
