// What the file browser lists: the scanned entries with the text they are compared and shown
// by, the filter and the order of the list, and the text of a row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"

namespace vorn {

// One scanned entry, its name as the CP866 tables take it and that name folded for sorting.
struct BrowserEntry {
  DirectoryEntry entry;
  std::string shown;
  std::string folded;
};

namespace sort_order {
inline constexpr int unsorted = 0;
inline constexpr int size = 1;
inline constexpr int time = 2;
inline constexpr int extension = 3;
inline constexpr int name = 4;
}  // namespace sort_order

// The narrowest name column; the widest is the screen width less the other columns' 48.
inline constexpr int narrowest_name_column = 12;
// Everything of a row but the name column.
inline constexpr int row_columns_beside_name = 36;

// The synthetic entry for the directory above.
BrowserEntry parent_entry();
BrowserEntry browser_entry(DirectoryEntry entry);

// How `a` and `b` compare in `order` times `direction` (+1 or -1): negative when `a` comes
// first. Directories come before files and ".." before other directories in either direction.
int compare_browser_entries(const BrowserEntry& a, const BrowserEntry& b, int order, int direction);

// The entries to show, in order: ".." and the directories, and the files that the filter
// lets through (a pattern, case-insensitive; an empty filter lets every file through); hidden
// and system entries only when `show_hidden`.
std::vector<const BrowserEntry*> listed_entries(const std::vector<BrowserEntry>& scanned, bool show_hidden,
                                                std::string_view filter, int order, int direction);

// The row of an entry: name column, size, attributes, date and time (CP866 text).
std::string browser_row_text(const BrowserEntry& entry, int name_width, bool size_in_units);

}  // namespace vorn
