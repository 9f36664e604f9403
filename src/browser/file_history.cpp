/*
 * Shows the file ring as a list window, one row per entry with its mark, view mode, cursor offset
 * and name, and runs a key loop until a key gives a result. Each pass rebuilds the key bar,
 * measures the fixed columns, clears rows left empty, draws the fixed columns through `row_of` and
 * then draws the names over the name column. The key handlers return an entry index or one of
 * three negative results that the caller acts on after the window is closed. The path-display
 * choice and the name scroll live in `view` and carry over to the next call.
 */
#include "browser/file_history.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "browser/file_browser.h"
#include "browser/history_keeping_hooks.h"
#include "browser/ring_moves.h"
#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "file/file_context.h"
#include "console/cell_text.h"
#include "platform/unicode_text.h"
#include "platform/posix_file.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "ui/help_viewer.h"
#include "ui/input_dialog.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/status_line.h"
#include "ui/windows.h"
#include "view_services/offset_text.h"

namespace vorn {

// Both hooks are skipped while null, so nothing outside this list hears of removals or renames
// until they are set.
void (*history_file_removed)(std::string_view name) = nullptr;
void (*history_file_renamed)(std::string_view old_name, std::string_view new_name) = nullptr;

namespace {

constexpr char mark_character = 0x07;
constexpr char column_bar = static_cast<char>(0xB3);
constexpr int longest_name = 4095;
constexpr int name_history = 1;
// Indexed by the entry's mode; a mode past the end shows the blank first name.
constexpr std::array<std::string_view, 4> mode_names = {"    ", "Text", "Hex ", "Code"};

// Kept for the whole run: full paths or short names, and the scroll of the name column.
struct HistoryView {
  bool full_paths = true;
  int scroll = 0;
};
// Kept at namespace scope so the path choice and the scroll carry over from one call of
// `file_history` to the next.
HistoryView view;

struct HistoryRun {
  bool file_open = false;
  // `row_text` is reused for every row, so the pointer `row_of` returns stays valid only until its
  // next call.
  ListRecord list;
  std::string row_text;
  // Measured once a pass over the ring, not per row: offsets in the long form when any file
  // has 4 GiB or more, and the width of the columns before the name.
  bool wide_offsets = false;
  int fixed_width = 0;
};

FileState& entry(int index) { return file_ring.entries[static_cast<std::size_t>(index)]; }

std::string_view short_name(std::string_view path) {
  const std::size_t cut = path.find_last_of("/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view listed_name(int index) {
  const std::string_view name = entry(index).name();
  return view.full_paths ? name : short_name(name);
}

void measure_columns(HistoryRun& run) {
  run.wide_offsets = false;
  for (int index = 0; index < file_ring.count; ++index) {
    if (entry(index).file_size >= four_gib) run.wide_offsets = true;
  }
  // The fixed width is mark (1), mode (4), bar (1), offset, bar (1); with the 8-digit offset that
  // gives 15 cells.
  const int offset_width = run.wide_offsets ? static_cast<int>(std::string_view(hex64_text(0)).size()) : 8;
  run.fixed_width = 1 + 4 + 1 + offset_width + 1;
}

// Fills only the fixed columns and pads the name column with spaces; `draw_names` writes the names
// over that padding afterwards.
const char* row_of(int index, void* context) {
  HistoryRun& run = *static_cast<HistoryRun*>(context);
  const FileState& state = entry(index);
  run.row_text = state.marked != 0 ? mark_character : ' ';
  run.row_text += mode_names[state.mode < mode_names.size() ? state.mode : 0];
  run.row_text += column_bar;
  run.row_text += address_digits(state.cursor_offset, run.wide_offsets);
  run.row_text += column_bar;
  // Clamped at 0 so a row narrower than the fixed columns gets no padding.
  run.row_text += std::string(static_cast<std::size_t>(std::max(run.list.row_width - run.fixed_width, 0)), ' ');
  return run.row_text.c_str();
}

// A viewed entry exists only while a file is open, and then it is the current ring entry.
bool viewing(const HistoryRun& run, int index) { return run.file_open && index == file_ring.current; }

Keybar history_bar(const HistoryRun& run) {
  Keybar keys = compact_bar({label_number("Help"), label_number("Path"), 0, 0, label_number("Mark"), 0, 0,
                            label_number("Delete"), label_number("Files")});
  // Slots count from 0 in the order of the list above, so 7 is the F8 slot and 4 the F5 slot;
  // Delete is off while the selection is the viewed file.
  set_key(keys, BarVariant::plain, 7, label_number("Delete"), !viewing(run, run.list.selection));
  set_key(keys, BarVariant::ctrl, 4, label_number("MrkAll"), true);
  set_key(keys, BarVariant::ctrl, 7, label_number("DelAll"), file_ring.count > 1);
  set_key(keys, BarVariant::alt, 4, label_number("UnMark"), true);
  return keys;
}

// All three results are negative so they never clash with an entry index, which is 0 or more.
constexpr int keep_running = -10;
constexpr int leave_without_choice = -11;
constexpr int open_browser = -12;

int chosen_entry(const HistoryRun& run) {
  // An entry whose file no longer exists is not chosen; the list stays open on it.
  if (!path_exists(entry(run.list.selection).name().data())) {
    show_message("File not found");
    return keep_running;
  }
  return run.list.selection;
}

// The folder of a path with its trailing "/"; empty for a bare name.
std::string_view folder_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

// A bare name stays in the entry's folder (the short name is all the line shows when full
// paths are off); an empty name or one too long for a path is refused, the entry unchanged.
int rename_entry(HistoryRun& run) {
  FileState& renamed = entry(run.list.selection);
  std::string name(listed_name(run.list.selection));
  // A result of 0 from the input line leaves the entry untouched.
  if (wide_input(name, {}, name_history) == 0) return keep_running;
  if (name.empty()) {
    error_beep();
    return keep_running;
  }
  if (name.find('/') == std::string::npos) name.insert(0, folder_of(renamed.name()));
  // Copied before `set_name` so the hook still gets the old name after the entry has changed.
  const std::string old_name(renamed.name());
  if (!renamed.set_name(name)) {
    show_message("File name too long");
    return keep_running;
  }
  if (history_file_renamed != nullptr && old_name != name) history_file_renamed(old_name, name);
  // A successful rename goes on like Enter: when the new name exists, the entry is chosen.
  return chosen_entry(run);
}

void tell_removed(int index) {
  if (history_file_removed != nullptr) history_file_removed(entry(index).name());
}

int delete_entry(HistoryRun& run) {
  if (viewing(run, run.list.selection)) {
    error_beep();
    return keep_running;
  }
  // Reported before removal, while the entry still holds its name.
  tell_removed(run.list.selection);
  // `remove_ring_entry` returns the selection to use after the ring has shrunk.
  run.list.selection = remove_ring_entry(run.list.selection);
  run.list.count = file_ring.count;
  list_normalize(run.list);
  return file_ring.count == 0 ? leave_without_choice : keep_running;
}

int delete_all(HistoryRun& run) {
  if (file_ring.count < 2) {
    error_beep();
    return keep_running;
  }
  // `keep_only_current_entry` clears the whole ring when the current mode is below 1, so with no
  // file open every entry goes.
  if (!run.file_open) program.current_mode = -1;  // nothing is viewed: every entry goes
  for (int index = 0; index < file_ring.count; ++index) {
    // The viewed entry is not reported because it stays in the ring.
    if (!viewing(run, index)) tell_removed(index);
  }
  const int kept = keep_only_current_entry();
  run.list.count = file_ring.count;
  // `kept` is -1 when the ring was emptied; the selection is then kept at 0.
  run.list.selection = std::max(kept, 0);
  list_normalize(run.list);
  return file_ring.count == 0 ? leave_without_choice : keep_running;
}

// The names are system text: drawn over the name column as their own UTF-8 text, from the
// scroll position, with the marks of text hidden on the left and on the right.
void draw_names(const HistoryRun& run) {
  const ListRecord& list = run.list;
  const int top = newest_window().top + 2;
  const int column = center_column(list.row_width) + run.fixed_width;
  const int width = list.row_width - run.fixed_width;
  for (int row = 0; row < list.rows && list.top + row < list.count; ++row) {
    const int index = list.top + row;
    std::string_view name = listed_name(index);
    for (int skipped = 0; skipped < view.scroll && !name.empty(); ++skipped) {
      // Skips one character per scroll step, at least one byte, so unreadable bytes still move the
      // name on.
      name.remove_prefix(std::max<std::size_t>(read_utf8(name).length, 1));
    }
    const std::uint8_t colour = index == list.selection ? list.selected_colour : list.item_colour;
    put_system_text_field(top + row, column, name, width, ' ', colour);
    if (view.scroll > 0) put_char(top + row, column, 0x1B);
    // The name is measured after the skip, so the right-hand mark appears only when the remaining
    // text is wider than the column.
    if (system_text_width(name) > width) put_char(top + row, column + width - 1, 0x1A);
  }
}

// Rows left below the last entry after a removal show nothing.
void blank_rows(const ListRecord& list) {
  const int top = newest_window().top + 2;
  // Starts below the last entry; when the entries fill the window, `list.count - list.top` is at
  // least `list.rows` and no row is cleared.
  for (int row = list.count - list.top; row < list.rows; ++row) put_centered_field(top + row, {}, list.row_width, list.item_colour);
}

int history_key(HistoryRun& run, std::uint16_t key) {
  switch (key) {
    case key::enter:
      // With an empty list there is no selection to choose or rename.
      return run.list.count == 0 ? keep_running : chosen_entry(run);
    case key::ctrl_enter:
      return run.list.count == 0 ? keep_running : rename_entry(run);
    case key::esc:
      return leave_without_choice;
    case key::f1:
      show_help("HistoryFiles");
      return keep_running;
    case key::f2:
      view.full_paths = !view.full_paths;
      // Full paths and short names differ in length, so the old scroll would not fit the other
      // form.
      view.scroll = 0;
      return keep_running;
    case ' ':
    case key::f5:
      entry(run.list.selection).marked = entry(run.list.selection).marked != 0 ? 0 : 1;
      return keep_running;
    case key::ctrl_f5:
      mark_all_ring_entries(true);
      return keep_running;
    case key::alt_f5:
      mark_all_ring_entries(false);
      return keep_running;
    case key::f8:
      return delete_entry(run);
    case key::ctrl_f8:
      return delete_all(run);
    case key::f9:
      return open_browser;
    case key::left:
      if (view.scroll > 0) --view.scroll;
      return keep_running;
    case key::right:
      // Stops when the visible width plus the scroll reaches `longest_name`; for example, with a
      // 60-cell row and 15 fixed cells the scroll stops at 4050.
      if (view.scroll + run.list.row_width - run.fixed_width < longest_name) ++view.scroll;
      return keep_running;
    default:
      error_beep();
      return keep_running;
  }
}

}  // namespace

int file_history(bool file_open) {
  HistoryRun run;
  run.file_open = file_open;
  ListRecord& list = run.list;
  list.count = file_ring.count;
  list.rows = list_height();
  list.row_width = message_width();
  list.selection = file_ring.current;
  list_set_colours(list, palette_colour(palette_index::list_frame), palette_colour(palette_index::list_selected),
                   palette_colour(palette_index::list_item));
  list_center_on(file_ring.current, list);
  list_normalize(list);
  open_window(list.rows, list.row_width, {" Mode  Offset ", 'L'}, {}, {}, 'C', list.frame_colour, 0);
  int result = keep_running;
  while (result == keep_running) {
    const Keybar bar = history_bar(run);
    // Measured on every pass because deleting entries can change whether any file needs long
    // offsets.
    measure_columns(run);
    blank_rows(list);
    draw_list_rows(list, false, &run, row_of);
    draw_names(run);
    // Handlers that change the ring also update `list.count` and the selection before the next
    // pass draws.
    result = history_key(run, read_list_key(&bar, list));
  }
  close_window();
  if (result == open_browser) {
    // Only the selection is returned after the browser, because the browser itself opens a chosen
    // file.
    browse(file_open);
    return file_ring.count == 0 ? -1 : list.selection;
  }
  if (file_ring.count == 0) return -1;
  // Switching does not return; choosing the file already viewed, Esc and the refused cases fall
  // through to returning the selection.
  if (result >= 0 && (!file_open || result != file_ring.current)) switch_to_ring_entry(result);
  // Clamped because deletions may leave the selection past the last entry.
  return std::clamp(list.selection, 0, file_ring.count - 1);
}

}  // namespace vorn
