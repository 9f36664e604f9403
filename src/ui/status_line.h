// The status line (row 0) and the position bar: which file is shown, where the cursor is, the
// state of search, file and bookmarks, the progress field, and how far into the file the page
// reaches.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorn {

// The fixed text of the progress field while nothing is in progress (at most 18 characters).
inline constexpr std::string_view product_text = "Vorn file viewer";

// Values that later subsystems own and the status line shows; each owner keeps its own current.
struct StatusValues {
  bool search_backward = false;         // search direction: shown as an up arrow
  std::uint8_t search_scope = 1;        // 0 all files named on the command line, 1 file, 2 block
  bool pe_image = false;                // the open file is a PE image: format name "PE "
  bool elf_image = false;               // the open file is an ELF image: format name "ELF"
  int text_column = 0;                  // the Text view's horizontal scroll column
  bool replace_running = false;         // a replace across files leaves the progress field alone
};

extern StatusValues status_values;

// The open file as the status line needs it.
struct OpenFileFacts {
  bool open = false;
  std::uint64_t size = 0;
  char write_state = 'R';  // 'R' read-only, 'W' open for writing, 'U' written
  bool long_offsets = false;  // offsets and addresses may need more than 32 bits
};

// Calls into the layers above, installed by them at start-up.
struct StatusHooks {
  // The offset text of an offset (the offset field shows the cursor's); until installed, a
  // space and 8 hexadecimal digits.
  const char* (*offset_text)(std::uint64_t offset) = nullptr;
  // The open file; until installed, no file.
  OpenFileFacts (*open_file)() = nullptr;
  // Draws the block-length indicator at the right end of the bar row.
  void (*draw_block_indicator)() = nullptr;
  // The 64-bit text form of a value (high half, a backtick, low half); until installed, plain
  // hexadecimal digits.
  const char* (*hex64_text)(std::uint64_t value) = nullptr;
};

extern StatusHooks status_hooks;

// Puts the values and hooks back to their start values (a new run in the same process).
void reset_status_line();

OpenFileFacts open_file_facts();
const char* long_hex_text(std::uint64_t value);

inline constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;

// Rebuilds the state field; with `flush`, writes the view-wide cells of row 0 to the console.
void redraw_state_field(bool flush);
// Rebuilds the offset field for `offset`.
void redraw_offset_field(std::uint64_t offset);
// The state field, the offset field, the block-length indicator, the progress field and the
// position bar; the views call it after each movement.
void redraw_status_line();
// Draws the separator and the idle text of the progress field.
void draw_idle_progress_field();

// Position percentage of offset `x` in `size` bytes (0 for an empty range).
int position_percentage(std::uint64_t x, std::uint64_t size);
// The column of the position bar for a position-bar setting: -1 for 'P' (no bar).
int position_bar_column(char setting, int columns);
// Draws the position of `offset` in a file of `size` bytes as `setting` says: the bar in the
// first ('L') or last ('R') column, or the percentage in columns 0-3 of row 0 ('P').
void draw_position(char setting, std::uint64_t offset, std::uint64_t size);

}  // namespace vorn
