// The command line and the file list: file names given at start, the first of which is
// opened, and adding a file to the head of the file ring.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr std::uint32_t file_argument_given = 0x4;
inline constexpr std::uint32_t unknown_option_met = 0x8000;

// The names found on the command line, in order.
extern std::vector<std::string> command_line_files;

// Reads the arguments after the program's own path into the file list; a bad argument ends
// the program with its message.
std::uint32_t parse_command_line(int argc, char** argv);
// Puts the first listed file at the head of the file ring.
void set_up_file_list(std::uint32_t result);
// Puts `name` at the head of the file ring (copying the current entry) with its full path.
void add_to_ring(std::string_view name);

}  // namespace vorn
