// Turns screen images into the bytes that show them on a terminal, sending only what
// differs from the picture the terminal already shows.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/console_backend.h"

namespace vorn {

struct TerminalCursor {
  int row = 0;
  int column = 0;
  bool visible = false;
  bool large = false;
};

class TerminalRenderer {
 public:
  // The Linux console sets the cursor shape with its own sequences.
  void set_linux_console(bool on) { linux_console_ = on; }
  // Forgets what the terminal shows; the next frame clears it and paints every cell.
  void invalidate();

  // Appends to `out` the bytes that make the terminal (of `visible` size) show `cells`
  // (an image of `size`) and then the cursor; nothing when both are already shown.
  void render_frame(std::span<const ScreenCell> cells, ConsoleSize size, ConsoleSize visible,
                    const TerminalCursor& cursor, std::string& out);
  // The same for an image of which only the cells of `runs` (at most one a row) can differ from
  // the last frame: only those are compared and sent, so a small change costs little however
  // large the screen. A first frame or a new size still paints everything.
  void render_runs(std::span<const ScreenCell> cells, ConsoleSize size, ConsoleSize visible,
                   std::span<const CellRun> runs, const TerminalCursor& cursor, std::string& out);
  // Appends the bytes that move or reshape the cursor, if it changed.
  void render_cursor(const TerminalCursor& cursor, std::string& out);

 private:
  // Whether the next frame must clear the terminal and paint every cell.
  bool needs_repaint(ConsoleSize size) const;
  // Sends the cells of columns [from, to) of `row` that differ from what the terminal shows
  // (every cell when `repaint`), and takes them into the shown picture; the terminal shows
  // `columns` of the row.
  void render_row_part(std::span<const ScreenCell> cells, int row, int from, int to, int columns, bool repaint,
                       std::string& out);
  // Closes a frame begun at `start` (its body at `body`) with the cursor; a frame that sent
  // nothing is taken back whole.
  void end_frame(std::size_t start, std::size_t body, const TerminalCursor& cursor, std::string& out);
  void render_run(std::span<const ScreenCell> row_cells, int row, int first, int last, std::string& out);

  bool linux_console_ = false;
  std::vector<ScreenCell> front_;
  ConsoleSize front_size_;
  bool valid_ = false;
  // The attribute the terminal draws with now, -1 when unknown.
  int current_attribute_ = -1;
  // The terminal's cursor: its position when known (drawing moves it), and its
  // visibility and shape as last sent (-1 unknown).
  bool position_known_ = false;
  int row_ = 0;
  int column_ = 0;
  int visible_ = -1;
  int large_ = -1;
};

}  // namespace vorn
