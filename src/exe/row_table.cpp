/*
 * Shows a RowTable in a list window until Esc or an Enter on a row with file bytes, then returns
 * the chosen file offset, or -1. The list draws rows through a callback that gets only an index.
 * The table therefore reaches it through the file-level pointer shown_table, which is set on entry
 * and cleared before returning, so only one table can be shown at a time.
 */
#include "exe/row_table.h"

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "records/settings.h"
#include "ui/help_viewer.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/windows.h"

namespace vorn {

namespace {

constexpr std::int64_t leave_table = -1;
constexpr int table_rows = 14;

const RowTable* shown_table = nullptr;

// The returned pointer stays valid only until the next call, because every row is written into the
// same static buffer.
const char* row_of(int index, void*) {
  static std::string text;
  text = shown_table->row(static_cast<std::size_t>(index));
  return text.c_str();
}

// A file offset to go to for a range of `size` bytes at `start`: its first or its last byte.
std::int64_t range_end(std::uint64_t start, std::uint64_t size, bool last) {
  // Start 0x400 and size 0x200 give 0x400 for Enter and 0x5FF for Ctrl-Enter. The caller beeps on
  // size 0 before calling this, so start + size - 1 never falls below start.
  return static_cast<std::int64_t>(last ? start + size - 1 : start);
}

}  // namespace

std::int64_t run_row_table(const RowTable& table) {
  shown_table = &table;
  ListRecord list;
  list_initialise(list, table.caption, table.width);
  list_set_range(list, 0, 0, static_cast<int>(table.count), table_rows);
  list.row_width = table.width;
  list_set_colours(list, palette_colour(palette_index::list_frame), palette_colour(palette_index::list_selected),
                   palette_colour(palette_index::list_item));
  // A first_selected that is not a valid row index is ignored.
  if (table.first_selected < table.count) list_center_on(static_cast<int>(table.first_selected), list);
  list_normalize(list);
  const Keybar bar = compact_bar({label_number("Help"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  save_cursor();
  open_window(list.rows, list.width, {list.title, 'C'}, {}, {}, 'C', list.frame_colour, 0);
  std::int64_t result = leave_table;
  for (bool running = true; running;) {
    draw_list_rows(list, false, nullptr, row_of);
    const std::uint16_t code = read_list_key(&bar, list);
    if (code == key::esc) {
      running = false;
    } else if ((code == key::enter || code == key::ctrl_enter) && list.count > 0) {
      const auto [start, size] = table.range(static_cast<std::size_t>(list.selection));
      if (size == 0) {
        error_beep();
        continue;
      }
      result = range_end(start, size, code == key::ctrl_enter);
      running = false;
    } else if (code == key::f1) {
      show_help(table.help_topic);
    }
  }
  close_window();
  // The cursor is restored only after the window is closed, undoing the save made before it
  // opened.
  restore_cursor();
  shown_table = nullptr;
  return result;
}

}  // namespace vorn
