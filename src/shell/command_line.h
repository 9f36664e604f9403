// The command line and the command-line file list: the names and masks given at start (a
// mask expands to the files it matches, in subdirectories too after "/s"), the first of which
// is opened; the menu of the listed files and the steps through them; adding a file to the
// head of the file ring.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "browser/ring_moves.h"

namespace vorn {

inline constexpr std::uint32_t file_argument_given = 0x4;
inline constexpr std::uint32_t unknown_option_met = 0x8000;

// The names found on the command line, in order: directory part as typed plus file name.
extern std::vector<std::string> command_line_files;

// Reads the arguments after the program's own path into the file list; a bad argument ends
// the program with its message.
std::uint32_t parse_command_line(int argc, char** argv);
// Puts the first listed file at the head of the file ring and, with several names, offers
// the keys of the file list.
void set_up_file_list(std::uint32_t result);

// Ctrl-F9: the menu of the listed files; the chosen one is opened.
void command_line_files_menu();
// Ctrl-F11, Ctrl-F12: opens the previous or next listed file (wrapping around).
void step_listed_file(int direction);
// The index of the listed file opened last.
int current_listed_file();
// Opens listed file `index` as the newest entry of the file ring.
[[noreturn]] void open_listed_file(int index);

}  // namespace vorn
