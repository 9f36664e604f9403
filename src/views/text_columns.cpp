/*
 * Keeps the Text view's horizontal scroll column in the current file's state and mirrors it to the
 * status line. end_column and match_column work out the scroll targets, and both give 0 while
 * lines wrap.
 */
#include "views/text_columns.h"

#include <algorithm>

#include "console/screen.h"
#include "records/file_ring.h"
#include "ui/status_line.h"
#include "views/text_rows.h"

namespace vorn {
namespace {

bool wrapped() { return current_file().wrap != 0; }

int widest_column() { return std::max(0, text_line_length() - view_width); }

}  // namespace

int text_column() { return static_cast<int>(current_file().text_line_state); }

void set_text_column(int column) {
  // The clamp keeps the column within the line. With a line length of 300 and a width of 80 it
  // stays in 0..220, and a line that fits the view pins it to 0.
  current_file().text_line_state = static_cast<std::uint32_t>(std::clamp(column, 0, widest_column()));
  publish_text_column();
}

void publish_text_column() { status_values.text_column = text_column(); }

int end_column(int last_used) {
  if (wrapped() || text_line_length() - 1 < view_width || last_used < view_width) return 0;
  // With last_used 100 and width 80 the result is 21, which puts column 100 on screen column 79.
  return last_used - view_width + 1;
}

int match_column(int first_column, std::uint32_t match_units) {
  if (wrapped() || first_column + static_cast<std::int64_t>(match_units) < view_width) return 0;
  return first_column - view_width / 2;
}

}  // namespace vorn
