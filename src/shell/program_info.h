// The texts the program prints instead of running: `--help` and `--version`.
#pragma once

#include <optional>
#include <string>

namespace vorn {

// The text to print and leave with status 0 when the first argument asks for help or the
// version; nothing when the program is to run.
std::optional<std::string> informational_text(int argc, char** argv);

}  // namespace vorn
