// The screen image: the one in-memory picture of the console that every drawing operation
// changes, the geometry derived from the console size, the cursor and the title. Only
// flush_screen and flush_cells hand the picture to the console backend.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "console/cell_text.h"
#include "platform/console_backend.h"

namespace vorn {

// Geometry, set when the console is taken over.
extern int screen_cols;  // columns of the screen image, 80..250
extern int screen_rows;  // rows of the screen image, 21..150
extern int view_rows;    // screen_rows - 2: rows 1 .. screen_rows - 2 hold the view
extern int view_left;    // first column of the view area
extern int view_width;   // columns of the view area

inline constexpr int max_screen_cols = 250;
inline constexpr int max_screen_rows = 150;
inline constexpr int line_table_row_bytes = 296;
inline constexpr int line_table_limit = 262144;

inline int list_height() { return screen_rows - 8; }
inline int message_width() { return screen_cols - 16; }
inline int bar_row() { return screen_rows - 1; }
inline int center_column(int width) { return (screen_cols - width) / 2; }
inline int center_row(int height) { return (screen_rows - 1 - height) / 2 + 1; }

// The file-name field of the status line: from column 5, screen_cols - 65 cells wide.
inline constexpr int file_name_column = 5;
inline int file_name_width() { return screen_cols - 65; }

// Takes the console over: checks redirection and the size, derives the geometry, shows the
// user's screen as the first picture; while taken, the console also serves as the clipboard
// that no tool provides. Returns "" on success, else the message to end with.
std::string take_over_console(ConsoleBackend& backend);
// Gives the console back (restores the cursor saved at take-over); harmless when not taken.
void give_back_console();
// The backend taken over; only the console layer and the hooks' owners use it.
ConsoleBackend& console_backend();
// Re-derives the geometry from the console's current size after a resize. Returns "" when the
// new size is usable, else the video-mode message for it.
std::string adopt_console_size();
// Follows a change of the console size: re-derives the geometry (while the size is unusable,
// shows the video-mode message and waits for a usable one), then starts the modes of the open
// file again, which stays open.
[[noreturn]] void follow_console_resize();

// The whole screen image, row-major.
std::span<ScreenCell> screen_image();
ScreenCell* cell_address(int row, int col);

// Drawing: changes the screen image only. Text given as std::string_view is CP866 unless
// its function says system text.
void fill_cells(int row, int col, int count, std::uint8_t character, std::uint8_t attr);
void put_text(int row, int col, std::string_view text, int max_length);
void put_char(int row, int col, std::uint8_t character);
void set_attr(int row, int col, int count, std::uint8_t attr);
void put_text_attr(int row, int col, std::string_view text, int count, std::uint8_t attr);
void put_text_field(int row, int col, std::string_view text, int width, std::uint8_t fill,
                    std::uint8_t attr);
void put_text_padded(int row, int col, std::string_view text, int count, int width,
                     std::uint8_t fill, std::uint8_t attr);
void put_text_colored(int row, int col, std::string_view text, int count,
                      std::span<const std::uint8_t> attrs);
void clear_view_rows(int row, int count, std::uint8_t attr);
// Cells as they are, at most `max_length` of them.
void put_cells(int row, int col, std::u32string_view cells, int max_length);
// System text (UTF-8: names, paths) in at most `width` cells; returns the cells it took.
int put_system_text(int row, int col, std::string_view text, int width);
// System text in a field of `width` cells of `attr`, the rest filled with `fill`.
void put_system_text_field(int row, int col, std::string_view text, int width, std::uint8_t fill,
                           std::uint8_t attr);
void put_centered_field(int row, std::string_view text, int width, std::uint8_t attr);
void put_centered_text(int row, std::string_view text, int width);

// Output to the console.
void flush_screen();
void flush_cells(int row, int col, int count);

// Cursor.
void set_cursor_position(int row, int col);
void set_cursor_size(bool large);
void set_cursor_visible(bool visible);
void hide_cursor();
void save_cursor();
void restore_cursor();
// After a restart: drops the cursors saved by the windows it abandoned, back to the cursor the
// program had once the console was taken over.
void drop_abandoned_cursors();

// Title and file name.
// Sets the title to "Vorn: " and the system text `text`.
void set_title(std::string_view text);
// Writes the current file's name into the status line's name field and the title; the name
// is system text.
void show_file_name(std::string_view full_name);
// The name shown in the title by show_file_name (its last path component).
std::string_view title_file_name();

}  // namespace vorn
