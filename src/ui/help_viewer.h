// The help viewer: F1 shows the section of the help file that names the place where the user
// is. The help file lies beside the program; it is read on the first request and kept, or its
// error is kept and shown on every request.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr std::string_view help_file_name = "VORN32DEMO.HLP";
inline constexpr std::size_t help_file_limit = 0xE000;
inline constexpr int help_section_line_limit = 128;
// Includes nest at most this deep; an include of a section that is already being collected
// adds nothing, so no section can include itself without end.
inline constexpr int help_include_depth_limit = 8;

// Help load status: 0 not loaded yet, 1 loaded, or one of these errors.
namespace help_status {
inline constexpr int not_loaded = 0;
inline constexpr int loaded = 1;
inline constexpr int too_long = -1;
inline constexpr int no_memory = -2;
inline constexpr int not_available = -3;
inline constexpr int invalid = -4;
inline constexpr int missing_end = -5;
}  // namespace help_status

struct LoadedHelp {
  std::string path;  // the help file's full name
  int status = help_status::not_loaded;
  std::string text;                      // the file's bytes
  std::vector<std::string_view> lines;   // the lines from the header line up to the "[End]" line
};

extern LoadedHelp loaded_help;

// Stores the help file's full name: the file of that name in the program's folder.
void locate_help_file();
// Forgets the loaded text and its status (a new run), keeping the file's name.
void reset_help();

// The message of a negative help load status.
std::string_view help_error_message(int status);
// Loads the help file when not done yet; returns the status.
int load_help();
// The index in loaded_help.lines of the line that starts section `name` (letter case ignored),
// or -1.
int find_help_section(std::string_view name);
// The lines of a section with its includes, at most the line limit; the messages of a missing
// include or of too many lines are shown on the way. Empty when the section does not exist.
std::vector<std::string_view> help_section_lines(std::string_view name);
// Shows the section `name` in a list window, or the message that tells why it cannot.
void show_help(std::string_view name);

}  // namespace vorn
