/*
 * Draws the function-key bar row: each key's label in an eight-column cell, coloured by whether
 * the key is available, over a key-number row laid on a fill character. draw_key_numbers paints
 * that base row and releases any kept cells. keep_bar_columns reserves cells at the right end for
 * a notice, and draw_keybar stops its labels short of them.
 */
#include "ui/keybar.h"

#include <algorithm>
#include <string_view>

#include "console/screen.h"
#include "records/settings.h"
#include "ui/keybar_labels.h"

namespace vorn {

namespace {

constexpr std::string_view key_numbers_text =
    " 1       2       3       4       5       6       7       8       9      10      11      12";
constexpr int key_cell_width = 8;
constexpr int widest_bar_columns = function_key_count * key_cell_width;
constexpr std::uint8_t bar_fill = 0xB1;

// The cells at the right end of the bar row that a notice (the block-length indicator) holds.
int kept_columns = 0;

// The key-number row from `first` to the end of the row.
void draw_key_number_cells(int first) {
  const int row = bar_row();
  const std::uint8_t attr = palette_colour(palette_index::key_numbers);
  // Without a position bar in column 0 the labels start one column further left.
  const std::string_view text = key_numbers_text.substr(view_left == 0 ? 1 : 0);
  // The text is cut to whole eight-column cells of the width shown, at most twelve, and shifted by
  // the view's left edge. For example, 80 columns with view_left 1 give 80/8*8 + 1 - 1 = 80
  // characters.
  const int length =
      std::min(static_cast<int>(text.size()),
               std::min(screen_cols, widest_bar_columns) / key_cell_width * key_cell_width + view_left - 1);
  fill_cells(row, first, screen_cols - first, bar_fill, attr);
  // Only the text from `first` on is written over the fill, so cells before `first` keep what they
  // show.
  if (first < length) put_text_attr(row, first, text.substr(static_cast<std::size_t>(first)), length - first, attr);
}

}  // namespace

bool function_key_available(const Keybar& bar, BarVariant variant, int index) {
  return bar[variant].available[static_cast<std::size_t>(index)] != 0;
}

void draw_keybar(const Keybar* bar, BarVariant variant) {
  const KeybarVariant& keys = (bar ? *bar : blank_bar)[variant];
  const int row = bar_row();
  // On a screen narrower than twelve cells, only the keys whose cells fit are drawn.
  const int shown_keys = std::min(screen_cols / key_cell_width, function_key_count);
  const int label_end = screen_cols - kept_columns;
  for (int i = 0; i < shown_keys; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const std::uint8_t attr = palette_colour(keys.available[index] != 0 ? palette_index::key_available
                                                                         : palette_index::key_unavailable);
    const int column = view_left + 1 + key_cell_width * i;
    // A label is cut at the kept columns; one starting inside them gets a width of zero or less
    // and is skipped.
    const int width = std::min(keybar_label_width, label_end - column);
    if (width > 0) put_text_attr(row, column, keybar_label(keys.labels[index]), width, attr);
  }
  flush_cells(row, view_left, view_width);
}

void draw_key_numbers() {
  kept_columns = 0;
  draw_key_number_cells(0);
}

void keep_bar_columns(int columns) {
  columns = std::clamp(columns, 0, screen_cols);
  // When the reservation shrinks, the key-number row is redrawn from where the old reservation
  // began, before the new size is stored.
  if (columns < kept_columns) draw_key_number_cells(screen_cols - kept_columns);
  kept_columns = columns;
}

}  // namespace vorn
