// A list of rows over a table of the open image (segments, sections, imports, exports): Enter
// and Ctrl-Enter leave it at the first and last byte in the file of the selected row, a row
// without bytes in the file beeps, Esc leaves it without a place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace vorn {

struct RowTable {
  std::string_view caption;
  int width = 0;
  std::size_t count = 0;
  std::function<std::string(std::size_t)> row;
  // The file range of a row as (start, size); size 0 when it has no bytes in the file.
  std::function<std::pair<std::uint64_t, std::uint64_t>(std::size_t)> range;
  std::string_view help_topic;
  std::size_t first_selected = 0;  // the row selected when the list opens
};

// A file offset to go to, or -1 for Esc.
std::int64_t run_row_table(const RowTable& table);

}  // namespace vorn
