// The fifteen input histories: per-purpose lists of the texts entered in this run, most recent
// first, each with a fixed capacity and entry size. Histories 6, 7 and 8 hold search patterns
// (pattern_history.h); the others hold texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/file_state.h"

namespace vorn {

inline constexpr int history_count = 15;

struct HistoryShape {
  int capacity;
  int entry_size;  // bytes of an entry; a text entry holds at most entry_size - 1 characters
  bool pattern;
};

// The histories of file names and paths (1, 9, 13, 14) hold whole paths, as every name buffer.
inline constexpr int path_entry = static_cast<int>(file_name_capacity);

inline constexpr std::array<HistoryShape, history_count> history_shapes = {{
    {32, 25, false},  {16, path_entry, false}, {32, 69, false}, {16, 65, false}, {16, 63, false},
    {32, 41, false},  {32, 44, true},          {32, 44, true},  {8, 44, true},   {32, path_entry, false},
    {16, 41, false},  {16, 41, false},         {16, 21, false}, {32, path_entry, false}, {16, path_entry, false},
}};

// History numbers of the owners that share them with this layer.
namespace history_number {
inline constexpr int go_to = 0;
inline constexpr int search_patterns = 6;
inline constexpr int replacements = 7;
}  // namespace history_number

// One history: its entries, newest first; an empty entry ends the list.
struct InputHistory {
  std::vector<std::string> entries;  // always `capacity` entries
};

// The histories of the run, emptied at start-up.
extern std::array<InputHistory, history_count> input_histories;

bool valid_history(int history);
// Empties every history.
void reset_histories();

// Puts `text` at the head of history `history`, dropping an equal entry further down (letter
// case counts) or, when there is none, the oldest. Nothing for an empty text or a bad number.
void add_to_history(int history, std::string_view text);
// The non-empty entries of a history, newest first.
std::vector<std::string_view> history_entries(int history);
// A menu of the history; Enter puts the chosen text into `text`. Returns the text's length.
int history_menu(int history, std::string& text);
// history_menu that tells whether a text was chosen.
bool choose_from_history(int history, std::string& text);

}  // namespace vorn
