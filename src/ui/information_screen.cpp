/*
 * Builds and shows the information window. It adds the open file's name and length, the buffer
 * range when the settings bit asks for it, the block when one is set, and the system lines to the
 * text window before showing it. While the window is up, RulerRows puts the column ruler over the
 * status row and the bar row in the Text view, and puts the saved cells back when it goes out of
 * scope. The window stays until Ctrl and Alt are no longer both held; then the screen is flushed
 * and the cursor restored.
 */
#include "ui/information_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "platform/system_info.h"
#include "ui/column_ruler.h"
#include "ui/format_text.h"
#include "ui/progress.h"
#include "ui/size_text.h"
#include "ui/status_line.h"
#include "ui/text_window.h"
#include "ui/windows.h"

namespace vorn {

namespace {

constexpr int info_max_lines = 11;
constexpr int info_width = 58;
constexpr int shown_name_length = 56;
constexpr int system_line_length = 48;
constexpr std::uint8_t name_cut_mark = 0x10;
constexpr std::uint8_t buffer_range_bit = 0x80;
constexpr std::string_view info_title = " Vorn 0.1 ";
constexpr int mode_text = 1;

// A byte count as hexadecimal, decimal and with a unit: "%.8lX/%lu/%sb", the hexadecimal part
// in the 64-bit form from 4 GiB on.
const char* length_text(std::uint64_t length) {
  const auto decimal = static_cast<unsigned long long>(length);
  // Below 4 GiB a byte count fits eight hexadecimal digits; from there long_hex_text gives the
  // wider form.
  if (length >= four_gib) return format_text("%s/%llu/%sb", long_hex_text(length), decimal, size_text(length));
  return format_text("%.8lX/%llu/%sb", static_cast<unsigned long>(length), decimal, size_text(length));
}

void add_file_lines(const OpenFileFacts& file) {
  const std::string_view name = current_file().name();
  CellText line = system_text_cells(name, shown_name_length);
  // The name is padded to exactly 56 cells so that the cut mark always falls in the same column.
  line.resize(static_cast<std::size_t>(shown_name_length), U' ');
  // The cut mark follows the name only when its shown width exceeds 56; otherwise a blank stands
  // there.
  line += cp866_cell(system_text_width(name) > shown_name_length ? name_cut_mark : ' ');
  text_window_add_cells(std::move(line));
  text_window_add("FileLen: %s", length_text(file.size));
}

void add_buffer_line(const OpenFileFacts& file) {
  const FileState& state = current_file();
  const auto bps = static_cast<int>(device_block_size(std::string(state.name()).c_str()));
  // The form of both ends is chosen by the file's size, not by the buffer ends themselves.
  if (file.size >= four_gib)
    text_window_add(" Buffer: %s-%s \263 bps: %d", long_hex_text(state.buffer_start), long_hex_text(state.buffer_end),
                    bps);
  else
    text_window_add(" Buffer: %.8lX-%.8lX \263 bps: %d", static_cast<unsigned long>(state.buffer_start),
                    static_cast<unsigned long>(state.buffer_end), bps);
}

void add_block_lines() {
  const FileState& state = current_file();
  const std::uint64_t length = block_length();
  // Here the form is chosen by the block's length.
  if (length >= four_gib)
    text_window_add("  Block: %s-%s", long_hex_text(state.block_start), long_hex_text(state.block_end));
  else
    text_window_add("  Block: %.8lX-%.8lX", static_cast<unsigned long>(state.block_start),
                    static_cast<unsigned long>(state.block_end));
  text_window_add(" BlkLen: %s", length_text(length));
}

void add_system_lines() {
  // The release comes from the system: it is shown as its own text.
  CellText line = cp866_cells(format_text("%7s: ", "Linux"));
  // The release gets the cells the label leaves of the 48: "  Linux: " takes 9, leaving 39.
  line += system_text_cells(kernel_release(), system_line_length - static_cast<int>(line.size()));
  text_window_add_cells(std::move(line));
  // No line is added when available_memory gives 0.
  if (const std::uint64_t memory = available_memory(); memory != 0)
    text_window_add("FreeMem: %sb physical", size_text(memory));
}

// In the Text view the status line and the bar row show the column ruler while the window is
// open; the rows come back when it closes.
class RulerRows {
 public:
  RulerRows() {
    // Outside the Text view nothing is saved, so the destructor restores nothing.
    if (current_file().mode != mode_text) return;
    const std::string ruler = column_ruler(view_width, status_values.text_column);
    // The status row is saved first and the bar row second; the destructor relies on this order,
    // copying the first screen_cols cells back to row 0 and the rest to the bar row.
    for (const int row : {0, bar_row()}) {
      const ScreenCell* cells = cell_address(row, 0);
      saved_.insert(saved_.end(), cells, cells + screen_cols);
      put_text_attr(row, view_left, ruler, view_width, palette_colour(palette_index::status_line));
    }
  }
  ~RulerRows() {
    if (saved_.empty()) return;
    const auto columns = static_cast<std::ptrdiff_t>(screen_cols);
    std::copy(saved_.begin(), saved_.begin() + columns, cell_address(0, 0));
    std::copy(saved_.begin() + columns, saved_.end(), cell_address(bar_row(), 0));
  }
  // Copying is deleted so that the saved rows are put back once.
  RulerRows(const RulerRows&) = delete;
  RulerRows& operator=(const RulerRows&) = delete;

 private:
  std::vector<ScreenCell> saved_;
};

// Discards key events while Ctrl and Alt are both down and returns once either is released.
void wait_for_release() {
  while (ctrl_held() && alt_held()) read_raw_key();
}

}  // namespace

void show_information_screen() {
  save_cursor();
  text_window_start(info_max_lines, info_width);
  const OpenFileFacts file = open_file_facts();
  if (file.open) add_file_lines(file);
  // The buffer line needs both the settings bit and an open file.
  if ((settings.info_flags & buffer_range_bit) != 0 && file.open) add_buffer_line(file);
  if (current_file().block_state != 0) add_block_lines();
  add_system_lines();
  {
    // Scoped so that the ruler rows are restored after the window closes and before the screen is
    // flushed.
    const RulerRows ruler;
    const std::string footer = ' ' + std::string(product_text) + ' ';
    // The wait for release runs whether or not the window was shown; only a shown window is
    // closed.
    const bool shown = text_window_show(info_title, footer, 0);
    wait_for_release();
    if (shown) close_window();
  }
  flush_screen();
  restore_cursor();
}

}  // namespace vorn
