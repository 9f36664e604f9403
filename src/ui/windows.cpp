/*
 * Keeps a stack of pop-up windows drawn straight into the screen cells. Opening a window builds
 * its characters in a Content grid: the frame sits one row and two columns in from the edges, the
 * title and footer go on the frame rows, and the lines go below the title. It then darkens the
 * cells of its shadow, saves each screen cell it covers before overwriting it, and pushes those
 * saved cells together with its place. Closing pops the newest window and writes its saved cells
 * back, so windows must be closed newest first; opening and closing both redraw with flush_screen.
 */
#include "ui/windows.h"

#include <algorithm>
#include <vector>

#include "console/error_beep.h"
#include "console/screen.h"

namespace vorn {
namespace {

constexpr std::uint8_t frame_top_left = 0xC9;
constexpr std::uint8_t frame_top_right = 0xBB;
constexpr std::uint8_t frame_bottom_left = 0xC8;
constexpr std::uint8_t frame_bottom_right = 0xBC;
constexpr std::uint8_t frame_horizontal = 0xCD;
constexpr std::uint8_t frame_vertical = 0xBA;
constexpr std::uint8_t shadow_mask = 0x87;  // black background, dark foreground

struct SavedCell {
  int row;
  int col;
  ScreenCell cell;
};

struct Window {
  WindowPlace place;
  std::vector<SavedCell> shadow;  // the attributes under the shadow, as they were
  std::vector<SavedCell> under;   // the cells under the window
};

// Newest window last; close_window only ever works on the back.
std::vector<Window> window_stack;

bool on_screen(int row, int col) {
  return row >= 0 && row < screen_rows && col >= 0 && col < screen_cols;
}

// Starting column of a text `length` cells long: 'L' starts at 4, 'R' ends 4 before the right
// edge, anything else is centred. For example, width 28 and length 10 centred give column 9.
int aligned_column(int window_width, int length, char align) {
  if (align == 'L') return 4;
  if (align == 'R') return window_width - length - 4;
  return (window_width - length) / 2;
}

// The window's characters, height x width, all spaces but the frame and the texts.
class Content {
 public:
  Content(int height, int width)
      : height_(height), width_(width), chars_(static_cast<std::size_t>(height * width), U' ') {}

  // Cells outside the grid are dropped, so over-long texts and negative columns are clipped
  // instead of written elsewhere in the string.
  void set(int row, int col, char32_t c) {
    if (row >= 0 && row < height_ && col >= 0 && col < width_)
      chars_[static_cast<std::size_t>(row * width_ + col)] = c;
  }
  void set(int row, int col, std::uint8_t c) { set(row, col, cp866_cell(c)); }
  void text(int row, std::u32string_view cells, char align) {
    const int col = aligned_column(width_, static_cast<int>(cells.size()), align);
    for (std::size_t i = 0; i < cells.size(); ++i) set(row, col + static_cast<int>(i), cells[i]);
  }
  // For a height of 7 and a width of 28, the frame lies on rows 1 and 5 and on columns 2 and 25.
  // Rows 0 and 6 and the two outer columns on each side stay spaces as margins.
  void frame() {
    const int bottom = height_ - 2;
    const int right = width_ - 3;
    for (int col = 3; col <= width_ - 4; ++col) {
      set(1, col, frame_horizontal);
      set(bottom, col, frame_horizontal);
    }
    for (int row = 2; row < bottom; ++row) {
      set(row, 2, frame_vertical);
      set(row, right, frame_vertical);
    }
    set(1, 2, frame_top_left);
    set(1, right, frame_top_right);
    set(bottom, 2, frame_bottom_left);
    set(bottom, right, frame_bottom_right);
  }
  char32_t at(int row, int col) const { return chars_[static_cast<std::size_t>(row * width_ + col)]; }

 private:
  int height_;
  int width_;
  std::u32string chars_;
};

// Clips a title or footer to `length` cells; a negative length clips to nothing.
CellText cut(AlignedText text, int length) {
  if (text.system_text) return system_text_cells(text.text, std::max(length, 0));
  return cp866_cells(text.text.substr(0, static_cast<std::size_t>(std::max(length, 0))));
}

// The whole cell is recorded before it is darkened, but close_window puts back only its attribute.
void darken(Window& window, int row, int col) {
  if (!on_screen(row, col)) return;
  ScreenCell& cell = *cell_address(row, col);
  window.shadow.push_back({row, col, cell});
  cell.attribute &= shadow_mask;
}

// The shadow covers the two columns right of the window, from its second row down to the row below
// it, and that row below from the window's third column on; none of these cells lies inside the
// window.
void cast_shadow(Window& window) {
  const auto [top, left, height, width] = window.place;
  for (int row = top + 1; row <= top + height; ++row) {
    darken(window, row, left + width);
    darken(window, row, left + width + 1);
  }
  for (int col = left + 2; col < left + width; ++col) darken(window, top + height, col);
}

}  // namespace

void open_window(int rows, int width, AlignedText title, AlignedText footer,
                 std::span<const std::string_view> lines, char line_align, std::uint8_t attr,
                 int shift) {
  std::vector<CellText> cell_lines;
  cell_lines.reserve(lines.size());
  for (const std::string_view line : lines) cell_lines.push_back(cp866_cells(line));
  open_cell_window(rows, width, title, footer, cell_lines, line_align, attr, shift);
}

void open_cell_window(int rows, int width, AlignedText title, AlignedText footer, std::span<const CellText> lines,
                      char line_align, std::uint8_t attr, int shift) {
  // Four extra rows and eight extra columns hold the margins and the frame; `shift` moves the
  // centred window by that many rows.
  const int height = rows + 4;
  const int full_width = width + 8;
  Window window{{center_row(height) + shift, center_column(full_width), height, full_width}, {}, {}};

  Content content(height, full_width);
  content.frame();
  content.text(1, cut(title, full_width - 6), title.align);
  content.text(height - 2, cut(footer, full_width - 6), footer.align);
  for (std::size_t i = 0; i < lines.size(); ++i) content.text(2 + static_cast<int>(i), lines[i], line_align);

  cast_shadow(window);
  const auto [top, left, h, w] = window.place;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      if (!on_screen(top + row, left + col)) continue;
      ScreenCell& cell = *cell_address(top + row, left + col);
      // Each old cell is saved before it is overwritten; off-screen cells are neither saved nor
      // drawn.
      window.under.push_back({top + row, left + col, cell});
      cell = ScreenCell{content.at(row, col), attr};
    }
  }
  window_stack.push_back(std::move(window));
  flush_screen();
}

int close_window() {
  // With an empty stack nothing happens; the result is 0 either way.
  if (window_stack.empty()) return 0;
  const Window& window = window_stack.back();
  // Saved cells are written back newest first, so a cell saved twice ends with its earliest value.
  for (auto it = window.under.rbegin(); it != window.under.rend(); ++it)
    if (on_screen(it->row, it->col)) *cell_address(it->row, it->col) = it->cell;
  for (auto it = window.shadow.rbegin(); it != window.shadow.rend(); ++it)
    if (on_screen(it->row, it->col)) cell_address(it->row, it->col)->attribute = it->cell.attribute;
  window_stack.pop_back();
  flush_screen();
  return 0;
}

void close_all_windows() {
  // With no window open, the request is refused with a beep.
  if (window_stack.empty()) {
    error_beep();
    return;
  }
  window_stack.clear();
  flush_screen();
}

// Unlike close_all_windows, this neither beeps nor redraws the screen.
void discard_windows() { window_stack.clear(); }

int open_window_count() { return static_cast<int>(window_stack.size()); }

// An all-zero place when no window is open.
WindowPlace newest_window() { return window_stack.empty() ? WindowPlace{} : window_stack.back().place; }

}  // namespace vorn
