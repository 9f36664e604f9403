// The progress display of long operations: a bar in the progress field of the status line and
// the percentage in the console title, from start to end.
#pragma once

#include <cstdint>
#include <optional>

namespace vorn {

inline constexpr int progress_field_width = 18;

// While a replace across files runs (the status values say so), start, step and end do nothing:
// the walk from file to file shows no bar.
// Starts a display over `length` bytes from `start`; "Error 82" when one is running already.
void progress_start(std::uint64_t start, std::uint64_t length);
// Over the marked block of the current file.
void progress_start_block();
// Over the bytes from `from` up to `to`.
void progress_start_range(std::uint64_t from, std::uint64_t to);
// Shows the share of the range done up to `offset` when it changed; "Error 81" when no display
// was started.
void progress_step(std::uint64_t offset);
// Ends the display: redraws the status line (only the offset field when `offset` is given) and
// sets the title back to the file name.
void progress_end(std::optional<std::uint64_t> offset = std::nullopt);

bool progress_running();
// Draws the bar of the running display into the progress field.
void redraw_progress_field();
// Forgets a running display (a new run in the same process).
void reset_progress();

// Bytes in the current file's block: from its smaller end to its larger end, both included.
std::uint64_t block_length();

}  // namespace vorn
