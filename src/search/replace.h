// Replace: finds the search pattern and overwrites each match in the file with the
// replacement, asking before each one unless the user answered "all". The file never grows
// or shrinks; a wildcard byte of the replacement keeps the file's byte; an empty replacement
// only counts the matches.
#pragma once

#include <cstdint>
#include <string>

#include "matching/pattern_search.h"

namespace vorn {

struct ReplaceSettings {
  SearchPattern replacement;  // bytes, or 16-bit units in UTF-16 mode
  std::string typed_digits;   // the replacement as typed, offered again in the next window
  bool replace_all = false;      // answer A: the following matches are replaced without asking
  bool replace_quietly = false;  // answer Alt-A: and without redrawing
};

extern ReplaceSettings replace_settings;

// The replace window over the search pattern and the replacement; true when confirmed.
bool replace_dialog(int mode);
// Asks "(Y)es, (N)o, (A)ll ?" off the match's screen row; returns the answer key.
int replace_prompt(int match_row);
// Replaces from `from` (forward) or before `to` (backward) in the current scope; returns a
// search result, 1 when the view should show the last match.
int replace_command(int mode, std::uint64_t from, std::uint64_t to);
// Ctrl-F3 in a view: replaces over the page's range and shows the last match.
int replace_key_command(int mode);
// The internal replace key: as Ctrl-F3 without starting anew; pushed by a replace through the
// command-line files, it replaces in the file just opened from its start (backward: its end).
inline constexpr std::uint16_t replace_code_key = 0xFFE2;
int replace_code_command(int mode);

void reset_replace();

}  // namespace vorn
