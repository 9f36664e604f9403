/*
 * Shows the progress of a long operation over a byte range as a bar at the right end of the status
 * row and as a percentage in the window title. progress_start records the range, progress_step
 * redraws only when the percentage changes, and progress_end clears the running flag and redraws
 * the offset or the whole status line. While a replace across files runs, start and end do nothing
 * and step stays silent.
 */
#include "ui/progress.h"

#include <algorithm>

#include "console/screen.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/format_text.h"
#include "ui/messages.h"
#include "ui/status_line.h"

namespace vorn {

namespace {

constexpr unsigned error_progress_not_started = 81;
constexpr unsigned error_progress_running = 82;
constexpr std::uint8_t bar_done = 0xB2;
constexpr std::uint8_t bar_left = 0xB0;

struct Progress {
  bool running = false;
  std::uint64_t start = 0;
  std::uint64_t length = 0;
  // -1 matches no percentage, so the first step always draws.
  int shown_percentage = -1;
};

Progress progress;

}  // namespace

void progress_start(std::uint64_t start, std::uint64_t length) {
  if (status_values.replace_running) return;
  // A second start reports an error and keeps the range already running.
  if (progress.running) {
    show_message("Error %u", error_progress_running);
    return;
  }
  progress = {true, start, length, -1};
}

void progress_start_block() {
  const FileState& file = current_file();
  // Starts at the lower end of the block whichever way it was marked.
  progress_start(std::min(file.block_start, file.block_end), block_length());
}

// `to` is not counted, and `to` must not be below `from`, since the unsigned difference would
// wrap.
void progress_start_range(std::uint64_t from, std::uint64_t to) { progress_start(from, to - from); }

void progress_step(std::uint64_t offset) {
  if (!progress.running) {
    // A replace across files starts no display, so its searches step none.
    if (!status_values.replace_running) show_message("Error %u", error_progress_not_started);
    return;
  }
  const int percentage = position_percentage(offset - progress.start, progress.length);
  // Unchanged percentages skip the redraw and the title update.
  if (percentage == progress.shown_percentage) return;
  progress.shown_percentage = percentage;
  redraw_progress_field();
  flush_cells(0, screen_cols - progress_field_width, progress_field_width);
  set_title(format_text("%d%% %.*s", percentage, static_cast<int>(title_file_name().size()),
                        title_file_name().data()));
}

void progress_end(std::optional<std::uint64_t> offset) {
  if (status_values.replace_running) return;
  progress.running = false;
  if (offset) {
    redraw_offset_field(*offset);
    draw_idle_progress_field();
  } else {
    redraw_status_line();
  }
  set_title(title_file_name());
}

bool progress_running() { return progress.running; }

void redraw_progress_field() {
  // Example: 50% of a 20-cell field fills 10 cells; the -1 of a fresh state draws as empty.
  const int done = std::max(progress.shown_percentage, 0) * progress_field_width / 100;
  const int column = screen_cols - progress_field_width;
  const std::uint8_t attr = palette_colour(palette_index::status_line);
  fill_cells(0, column, done, bar_done, attr);
  fill_cells(0, column + done, progress_field_width - done, bar_left, attr);
}

void reset_progress() { progress = {}; }

std::uint64_t block_length() {
  const FileState& file = current_file();
  // Both ends are counted: start 10 and end 19 give 10, in either order.
  return std::max(file.block_start, file.block_end) - std::min(file.block_start, file.block_end) + 1;
}

}  // namespace vorn
