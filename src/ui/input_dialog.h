// The one-row input dialog around the line editor and its common forms: file names, filters,
// plain and wide inputs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/file_state.h"

namespace vorn {

// Longest text an input dialog edits: a full path, up to PATH_MAX with its NUL.
inline constexpr int input_dialog_limit = static_cast<int>(longest_path);

// Edits `text` in a window of one row titled `title`, moved down by `shift` rows. Returns the
// edit_line result; `text` changes only when it is not 0 (Esc).
// `extra_flags` are line editor flags beside any_character (edit_flag::utf8_text).
int input_dialog(std::string& text, int width, int max_length, std::string_view title,
                 std::string_view help_section, int shift, int history, bool file_pick,
                 std::uint32_t extra_flags = 0);

// A file name: 62 wide, up to a full path's length; a leading "$/" stands for the program's folder.
int file_name_input(std::string_view title, std::string& name, int history, bool file_pick);
// A filter pattern titled "Enter filter", up to `width` characters (with `utf8`, UTF-8 text
// of up to `width` bytes).
int filter_input(std::string& pattern, int width, int history, bool utf8 = false);
// A text of up to `width` characters, without a history.
int plain_input(std::string& text, int width, std::string_view title);
// A text of up to a full path's length in a field as wide as a message.
int wide_input(std::string& text, std::string_view title, int history);

}  // namespace vorn
