/*
 * Keeps one in-memory picture of the console, plus cursor and title state, in the file-local
 * `console`; drawing calls only change that picture through cell_run, which clips to the image,
 * and only flush_screen and flush_cells pass it to the backend. take_over_console must run first:
 * it binds the backend, checks the size, sets the geometry, resets the beep and keyboard state and
 * saves the starting cursor that give_back_console returns to. The `presented` flag records
 * whether the backend shows a picture of the current geometry, so a partial flush can be drawn
 * onto a blank picture instead. Saved cursors form a fixed stack of eight.
 */
#include "console/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "console/console_hooks.h"
#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "records/recovery.h"
#include "records/settings.h"
#include "platform/cell_runs.h"
#include "platform/clipboard.h"
#include "platform/unicode_text.h"

namespace vorn {

int screen_cols = 80;
int screen_rows = 25;
int view_rows = 23;
int view_left = 1;
int view_width = 79;

namespace {

// Put in the last cell of the status line's name field by show_file_name when the name had to be
// cut.
constexpr std::uint8_t name_cut_mark = 0x10;
constexpr std::uint16_t escape_virtual_key = 0x1B;
constexpr std::uint16_t f10_virtual_key = 0x79;
// Only the Alt, Ctrl and Shift bits, so that Esc and F10 count as unmodified whatever other
// control-state bits are set.
constexpr std::uint32_t modifier_keys = control_key::left_alt | control_key::right_alt | control_key::left_ctrl |
                                        control_key::right_ctrl | control_key::shift;
constexpr std::string_view title_prefix = "Vorn: ";

struct CursorState {
  int row = 0;
  int col = 0;
  bool visible = false;
  bool large = false;
};

// A ninth save_cursor only beeps and saves nothing.
constexpr int cursor_stack_capacity = 8;

struct Console {
  ConsoleBackend* backend = nullptr;
  // Set only at the end of a take-over that succeeded, so give_back_console does nothing after a
  // failed one.
  bool taken = false;
  std::vector<ScreenCell> image;  // what the program draws
  // Whether the backend shows a picture of this geometry: until the first flush after the
  // geometry was set, the picture shown counts as blank.
  bool presented = false;
  CursorState cursor;
  std::array<CursorState, cursor_stack_capacity> cursor_stack{};
  // The number of saved cursors; slot 0 holds the cursor saved by take_over_console.
  int cursor_depth = 0;
  std::string title_name;
};

Console console;

void apply_cursor() {
  console.backend->set_cursor(console.cursor.row, console.cursor.col, console.cursor.visible,
                              console.cursor.large);
}

// The third number is the line-table size, (rows - 2) x 296; for 80x25 it reads "Unsupported
// videomode 80x25 (6808)".
std::string videomode_message(int cols, int rows) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "Unsupported videomode %ux%u (%u)",
                static_cast<unsigned>(cols), static_cast<unsigned>(rows),
                static_cast<unsigned>((rows - 2) * line_table_row_bytes));
  return text.data();
}

// At least 21 rows and 80 columns. Since sizes arrive clamped to 150 rows, a console of 80x20
// fails here, while an oversized one passes.
bool usable_size(int cols, int rows) {
  return rows - 1 >= 20 && rows - 1 <= max_screen_rows && cols >= 80 && cols <= max_screen_cols &&
         (rows - 2) * line_table_row_bytes <= line_table_limit;
}

// Sets the geometry and a blank screen image of cols x rows cells.
void set_geometry(int cols, int rows) {
  screen_cols = cols;
  screen_rows = rows;
  view_rows = rows - 2;
  // 'L' and 'R' each leave one column out of the view, at the left or at the right; any other
  // setting gives the view the full width.
  switch (settings.position_bar) {
    case 'L': view_left = 1; view_width = cols - 1; break;
    case 'R': view_left = 0; view_width = cols - 1; break;
    default: view_left = 0; view_width = cols; break;
  }
  // At most 250 x 150 = 37500 cells, so the int product cannot overflow.
  const auto cells = static_cast<std::size_t>(cols * rows);
  console.image.assign(cells, ScreenCell{});
  // A new geometry counts as not shown, so the next flush_cells presents onto a blank picture.
  console.presented = false;
}

// Larger consoles are cut to 250x150 before being checked and used.
ConsoleSize clamped_size(ConsoleSize size) {
  return {std::min(size.columns, max_screen_cols), std::min(size.rows, max_screen_rows)};
}

// The cells from (row, col) on, linear as in video memory, cut at the end of the image.
std::span<ScreenCell> cell_run(int row, int col, int count) {
  // Linear, as in video memory: a count past the row's end carries on into the next rows. On 80
  // columns, row 1 col 78 count 5 covers cells 158..162, two on row 1 and three on row 2. A start
  // outside the image gives an empty span.
  const long start = static_cast<long>(row) * screen_cols + col;
  const long size = static_cast<long>(console.image.size());
  if (count <= 0 || start < 0 || start >= size) return {};
  return std::span(console.image).subspan(static_cast<std::size_t>(start),
                                          static_cast<std::size_t>(std::min<long>(count, size - start)));
}

// One cell as a single 8-byte store: drawing stores a cell for every character, and two
// stores (character, attribute) a cell were what a page of text cost most.
void store_cell(ScreenCell& cell, char32_t character, std::uint8_t attr) {
  // The assert keeps the layout the value is built for: the character in the low four bytes and
  // the attribute at byte 4, with the remaining bytes zeroed.
  static_assert(sizeof(ScreenCell) == sizeof(std::uint64_t) && offsetof(ScreenCell, attribute) == 4);
  cell = std::bit_cast<ScreenCell>(std::uint64_t{character} | std::uint64_t{attr} << 32);
}

// Cells of CP866 text from the start of `cells`, each with the attribute `attr_of(i)` gives,
// and blanks past the end of the text. A NUL byte shows as a blank, as the glyph table has it.
template <typename AttrOf>
void put_text_cells(std::span<ScreenCell> cells, std::string_view text, AttrOf attr_of) {
  // With 10 cells and 4 characters, cells 0..3 get text and cells 4..9 get blanks, all with their
  // own attribute.
  const std::size_t written = std::min(cells.size(), text.size());
  for (std::size_t i = 0; i < written; ++i) {
    store_cell(cells[i], cp866_cell(static_cast<std::uint8_t>(text[i])), attr_of(i));
  }
  for (std::size_t i = written; i < cells.size(); ++i) store_cell(cells[i], U' ', attr_of(i));
}

// The part after the last '/', or the whole name when it has none; "a/b/" gives an empty name.
std::string_view last_component(std::string_view name) {
  const auto slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The rows that flush_cells(row, col, count) hands on: the cells that follow (row, col) in the
// image fill a rectangle min(count, columns) wide, with its top left corner at (row, col), row
// by row; what falls off the screen is left out. Each lands at its own place in the image.
struct FlushedRuns {
  std::array<CellRun, max_screen_rows> runs{};
  std::size_t count = 0;
};

// On 80 columns, row 3 col 10 count 100 gives a width of 80; the run at first 0 is row 3, length
// min(80, 100, 70) = 70, and the run at first 80 is row 4, col 10, length 20. It stops at the
// bottom row or after 150 runs.
FlushedRuns flushed_runs(int row, int col, int count) {
  FlushedRuns flushed;
  const int width = std::min(count, screen_cols);
  const auto cells = static_cast<int>(cell_run(row, col, count).size());
  for (int first = 0; first < cells && flushed.count < flushed.runs.size(); first += width) {
    const int r = row + first / width;
    if (r >= screen_rows) break;
    flushed.runs[flushed.count++] = CellRun{r, col, std::min({width, cells - first, screen_cols - col})};
  }
  return flushed;
}

}  // namespace

std::string take_over_console(ConsoleBackend& backend) {
  console.backend = &backend;
  // The backend is recorded before this check, so console_backend() works even after a failed
  // take-over.
  if (!backend.is_console()) return "Do not use redirection";
  const ConsoleSize size = clamped_size(backend.size());
  if (!usable_size(size.columns, size.rows)) return videomode_message(size.columns, size.rows);
  set_geometry(size.columns, size.rows);
  console.cursor = CursorState{};
  console.cursor_depth = 0;
  console.title_name.clear();
  reset_error_beep();
  reset_keyboard();
  backend.start();
  console.taken = true;
  clipboard.terminal = &backend;
  // Pushes the fresh, hidden cursor into slot 0 as the cursor to return to.
  save_cursor();
  return {};
}

void give_back_console() {
  if (!console.taken) return;
  console.taken = false;
  // Cuts the stack to slot 0, so the restore brings back the take-over cursor whatever windows
  // left saved; at depth 0 the restore only beeps.
  console.cursor_depth = std::min(console.cursor_depth, 1);
  restore_cursor();
  clipboard.terminal = nullptr;
  console.backend->stop();
}

ConsoleBackend& console_backend() { return *console.backend; }

std::string adopt_console_size() {
  const ConsoleSize size = clamped_size(console.backend->size());
  // The geometry is set even for an unusable size, at least 1x1, so the message can be drawn. The
  // message reports the clamped size.
  set_geometry(std::max(size.columns, 1), std::max(size.rows, 1));
  if (usable_size(size.columns, size.rows)) return {};
  return videomode_message(size.columns, size.rows);
}

void follow_console_resize() {
  ConsoleBackend& backend = *console.backend;
  // Loops until the size is usable. Each pass draws the message centred on a blank picture (28
  // characters on 80 columns start at column 26), flushes it and blocks for one event.
  for (std::string message = adopt_console_size(); !message.empty();) {
    hide_cursor();
    put_text(screen_rows / 2, std::max(0, (screen_cols - static_cast<int>(message.size())) / 2), message,
             screen_cols);
    flush_screen();
    const KeyEvent event = backend.read_event();
    // Ctrl-C, Esc and F10 still end the program while it waits for a usable size.
    const std::uint32_t modifiers = event.control_state & modifier_keys;
    // Ctrl-C needs a Ctrl bit and the Ctrl-C character; Alt and Shift are not checked here, unlike
    // Esc and F10, which need no modifier at all.
    if (event.key_down && event.character == key::ctrl_c &&
        (event.control_state & (control_key::left_ctrl | control_key::right_ctrl)))
      exit_on_ctrl_break();
    if (event.key_down && modifiers == 0 && event.virtual_key == escape_virtual_key) exit_program(ExitStatus::normal);
    if (event.key_down && modifiers == 0 && event.virtual_key == f10_virtual_key) {
      // F10 runs the keep_file_times hook, when one is set, before ending.
      if (console_hooks.keep_file_times) console_hooks.keep_file_times();
      exit_program(ExitStatus::normal);
    }
    // Only a resize the backend reports re-derives the geometry; other events just redraw the same
    // message.
    if (backend.take_resize()) message = adopt_console_size();
  }
  redraw_file();
}

std::span<ScreenCell> screen_image() { return console.image; }

ScreenCell* cell_address(int row, int col) {
  // No range check, unlike cell_run: the caller keeps row and col inside the image.
  return console.image.data() + static_cast<std::ptrdiff_t>(row) * screen_cols + col;
}

void fill_cells(int row, int col, int count, std::uint8_t character, std::uint8_t attr) {
  // Sets whole cells, character and attribute alike.
  std::ranges::fill(cell_run(row, col, count), ScreenCell{cp866_cell(character), attr});
}

void put_text(int row, int col, std::string_view text, int max_length) {
  // The text ends at its first NUL. Only characters change; attributes stay.
  const auto end = std::min(text.find('\0'), text.size());
  auto cells = cell_run(row, col, std::min(static_cast<int>(end), max_length));
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i].character = cp866_cell(static_cast<std::uint8_t>(text[i]));
}

void put_char(int row, int col, std::uint8_t character) {
  for (auto& cell : cell_run(row, col, 1)) cell.character = cp866_cell(character);
}

void put_cells(int row, int col, std::u32string_view cells, int max_length) {
  auto run = cell_run(row, col, std::min(static_cast<int>(cells.size()), max_length));
  for (std::size_t i = 0; i < run.size(); ++i) run[i].character = cells[i];
}

// Returns how many cells system_text_cells produced, which can be fewer than `width`.
int put_system_text(int row, int col, std::string_view text, int width) {
  const CellText cells = system_text_cells(text, width);
  put_cells(row, col, cells, width);
  return static_cast<int>(cells.size());
}

void put_system_text_field(int row, int col, std::string_view text, int width, std::uint8_t fill,
                           std::uint8_t attr) {
  // The fill goes first, so every cell gets `attr` and the cells past the text keep `fill`.
  fill_cells(row, col, width, fill, attr);
  put_system_text(row, col, text, width);
}

void set_attr(int row, int col, int count, std::uint8_t attr) {
  for (auto& cell : cell_run(row, col, count)) cell.attribute = attr;
}

void put_text_attr(int row, int col, std::string_view text, int count, std::uint8_t attr) {
  // Exactly `count` cells, clipped: a shorter text is padded with blanks, and a NUL shows as a
  // blank rather than ending the text as in put_text.
  put_text_cells(cell_run(row, col, count), text, [attr](std::size_t) { return attr; });
}

void put_text_field(int row, int col, std::string_view text, int width, std::uint8_t fill,
                    std::uint8_t attr) {
  fill_cells(row, col, width, fill, attr);
  put_text(row, col, text, width);
}

void put_text_padded(int row, int col, std::string_view text, int count, int width,
                     std::uint8_t fill, std::uint8_t attr) {
  put_text_attr(row, col, text, count, attr);
  // When width <= count, the fill count is not positive and nothing is filled.
  fill_cells(row, col + count, width - count, fill, attr);
}

void put_text_colored(int row, int col, std::string_view text, int count,
                      std::span<const std::uint8_t> attrs) {
  // The count is capped at attrs.size(), so attrs[i] stays in range.
  put_text_cells(cell_run(row, col, std::min(count, static_cast<int>(attrs.size()))), text,
                 [attrs](std::size_t i) { return attrs[i]; });
}

void clear_view_rows(int row, int count, std::uint8_t attr) {
  for (int r = row; r < row + count; ++r) fill_cells(r, view_left, view_width, ' ', attr);
}

void put_centered_field(int row, std::string_view text, int width, std::uint8_t attr) {
  // center_column gives (screen_cols - width) / 2; on 80 columns a width of 30 starts at column
  // 25.
  put_text_field(row, center_column(width), text, width, ' ', attr);
}

void put_centered_text(int row, std::string_view text, int width) {
  if (width <= 0) return;
  // A blank field with the text centred in it, its tail cut when too long: width 10 and "abcd"
  // give "   abcd   ". Only characters change, and a NUL in the text ends the field there.
  std::string field(static_cast<std::size_t>(width), ' ');
  const std::string_view cut = text.substr(0, std::min(text.size(), field.size()));
  std::ranges::copy(cut, field.begin() + static_cast<long>((field.size() - cut.size()) / 2));
  put_text(row, center_column(width), field, width);
}

void flush_screen() {
  console.backend->present(console.image, {screen_cols, screen_rows});
  console.presented = true;
}

void flush_cells(int row, int col, int count) {
  if (count <= 0) return;
  const FlushedRuns flushed = flushed_runs(row, col, count);
  const std::span<const CellRun> runs(flushed.runs.data(), flushed.count);
  const ConsoleSize size{screen_cols, screen_rows};
  // The backend already shows this geometry, so only the runs are sent.
  if (console.presented) {
    console.backend->present_runs(console.image, size, runs);
    return;
  }
  // Nothing shown yet at this geometry: the runs go onto a blank picture.
  std::vector<ScreenCell> picture;
  // The runs are copied onto a blank picture, which is presented whole.
  copy_cell_runs(console.image, size, runs, picture);
  console.backend->present(picture, size);
  console.presented = true;
}

void set_cursor_position(int row, int col) {
  console.cursor.row = row;
  console.cursor.col = col;
  console.cursor.visible = true;
  apply_cursor();
}

void set_cursor_size(bool large) {
  // The cursor_shape setting swaps the two sizes: with it on, a request for large gives the small
  // cursor.
  console.cursor.large = large != is_on(settings.cursor_shape);
  apply_cursor();
}

void set_cursor_visible(bool visible) {
  console.cursor.visible = visible;
  apply_cursor();
}

void hide_cursor() {
  console.cursor.visible = false;
  // Also resets the size, so a later set_cursor_visible(true) shows the small form.
  console.cursor.large = false;
  apply_cursor();
}

void save_cursor() {
  // A full stack beeps and leaves the cursor as it is, neither saved nor hidden.
  if (console.cursor_depth == cursor_stack_capacity) {
    error_beep();
    return;
  }
  console.cursor_stack[static_cast<std::size_t>(console.cursor_depth++)] = console.cursor;
  hide_cursor();
}

void restore_cursor() {
  // An empty stack beeps and changes nothing.
  if (console.cursor_depth == 0) {
    error_beep();
    return;
  }
  console.cursor = console.cursor_stack[static_cast<std::size_t>(--console.cursor_depth)];
  apply_cursor();
}

void drop_abandoned_cursors() {
  if (console.cursor_depth <= 1) return;
  // Makes the cursor in slot 1 (the first saved after take-over) current again and leaves only
  // slot 0 saved; with one or no saved cursors, nothing happens.
  console.cursor = console.cursor_stack[1];
  console.cursor_depth = 1;
  apply_cursor();
}

void set_title(std::string_view text) {
  std::string title(title_prefix);
  title += visible_utf8(text);
  console.backend->set_title(title);
}

// On 80 columns the field is 15 cells. A wider name falls back to its last component; if that is
// still wider, it gets width - 1 cells and the cut mark takes the last cell. The title always gets
// the last component.
void show_file_name(std::string_view full_name) {
  const int width = file_name_width();
  const std::string_view name = system_text_width(full_name) > width ? last_component(full_name) : full_name;
  const bool cut = system_text_width(name) > width;
  put_system_text_field(0, file_name_column, name, cut ? width - 1 : width, ' ',
                        palette_colour(palette_index::status_line));
  if (cut) fill_cells(0, file_name_column + width - 1, 1, name_cut_mark, palette_colour(palette_index::status_line));
  console.title_name = last_component(full_name);
  set_title(console.title_name);
}

std::string_view title_file_name() { return console.title_name; }

}  // namespace vorn
