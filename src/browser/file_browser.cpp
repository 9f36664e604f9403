/*
 * Runs the file browser. browse keeps the program's working directory, moves into the directory
 * shown last time, and loops: it rescans when the cache is stale and runs one listing, until a
 * key's result carries the leave bit. Each listing builds its rows from the shared BrowserState
 * and reads keys. Those keys return result bits that remember_names and browse act on: rescan,
 * select a name again, open a file into the ring or the pick buffer, or show the file history. The
 * state lasts between calls until reset_file_browser, so the directory, order, filter and stored
 * directories carry over.
 */
#include "browser/file_browser.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/browser_listing.h"
#include "browser/drive_menu.h"
#include "browser/file_history.h"
#include "browser/ring_moves.h"
#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/cell_text.h"
#include "console/screen.h"
#include "file/file_context.h"
#include "matching/case_folding.h"
#include "platform/directories.h"
#include "platform/name_bytes.h"
#include "platform/posix_file.h"
#include "platform/unicode_text.h"
#include "records/file_ring.h"
#include "records/file_state.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "records/settings.h"
#include "ui/help_viewer.h"
#include "ui/input_dialog.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/quick_search.h"
#include "ui/windows.h"

namespace vorn {
namespace {

// Result bits of a key: what the browser does once the list is closed.
namespace code {
inline constexpr int leave = 1;
inline constexpr int open = 2;
// The selected entry's name is kept so the next listing selects it again after a re-sort or filter
// change.
inline constexpr int keep_selected_name = 4;
inline constexpr int discard_cache = 8;
// Applied before keep_selected_name and select_neighbour, which may set the name again.
inline constexpr int clear_name_to_select = 16;
inline constexpr int file_history = 32;
// After a delete, selects the row below, or the row above when the last row went.
inline constexpr int select_neighbour = 64;
}  // namespace code

// No bits at all: run_listing keeps reading keys while the result equals this.
constexpr int keep_listing = 0;
constexpr int filter_length = 40;
constexpr int filter_history = 5;
constexpr int file_name_history = 1;
// Ctrl-F1 to Ctrl-F8 in pairs: the first key of a pair stores the directory shown in a slot, the
// second recalls it.
constexpr std::size_t stored_slots = 4;

// A single instance that lives across browse calls.
struct BrowserState {
  std::string directory;        // the directory shown
  std::string saved_directory;  // the working directory when the browser was opened
  std::array<std::string, stored_slots> stored;
  // True while `scanned` matches `directory`. It is cleared by discard_cache, by a change of
  // directory, and by a failed return to the directory.
  bool cached = false;
  std::vector<BrowserEntry> scanned;
  // Recomputed by each scan.
  int name_width = narrowest_name_column;
  int order = sort_order::name;
  // +1 or -1, flipped by F8.
  int direction = +1;
  bool show_hidden = false;
  bool size_in_units = false;
  std::string filter = "*";
  std::string name_to_select;
  std::string last_path;  // the last full path the browser built
};
BrowserState browser;

// What one listing shows and how its keys act.
struct Listing {
  // Pointers into browser.scanned. They stay valid for the whole listing, because a rescan happens
  // only in browse, after run_listing has returned.
  std::vector<const BrowserEntry*> rows;
  ListRecord list;
  // row_of returns this string's c_str, so each pointer lasts only until the next row is drawn.
  std::string row_text;  // the text of the row being drawn
  // Set when a caller wants a path picked: the chosen path is written here instead of the file
  // being added to the ring.
  std::string* pick = nullptr;
  Keybar bar;
};

std::string_view last_component(std::string_view path) {
  // "/usr/lib/" gives "lib"; "/" gives an empty name.
  if (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string joined(std::string_view directory, std::string_view name) {
  std::string path(directory);
  // At the root no second slash is added: "/" and "x" give "/x".
  if (!path.ends_with('/')) path += '/';
  return path + std::string(name);
}

// The full path of a name of the directory shown, for the file ring or the pick buffer; empty,
// after a message, when the directory has no path (it is deeper than a path can name) or the
// name would make the path too long. Keys that act on the file itself use its bare name, which
// works at any depth.
std::string chosen_path(std::string_view name) {
  if (browser.directory.empty() || browser.directory.size() + 1 + name.size() > longest_path) {
    show_message("File name too long");
    return {};
  }
  return joined(browser.directory, name);
}

bool is_root(std::string_view directory) { return directory == "/"; }

void scan_directory() {
  show_processing("Scanning directory...");
  browser.scanned.clear();
  // The root gets no ".." row.
  if (!is_root(browser.directory)) browser.scanned.push_back(parent_entry());
  // Scans the working directory, which browse has just recorded as browser.directory.
  DirectorySearch search(".", "*");
  while (auto entry = search.next_brief()) browser.scanned.push_back(browser_entry(std::move(*entry)));
  close_window();
  // Reported after the progress window is closed.
  if (search.error() != 0) show_message("Directory scanning error %u", static_cast<unsigned>(search.error()));
  int longest = 0;
  for (const BrowserEntry& e : browser.scanned) longest = std::max(longest, system_text_width(e.entry.name));
  // Longest name in cells, but at least 12 and at most the screen width less 48, never below 12.
  // On 80 columns a 50-cell name gives 32, and the name is cut.
  browser.name_width = std::clamp(longest, narrowest_name_column, std::max(screen_cols - 48, narrowest_name_column));
  browser.cached = true;
}

// A change of directory; a failure is told and the listing stays.
bool enter_directory(const std::string& directory) {
  const int error = change_directory(directory);
  if (error == 0) return true;
  show_message("Directory not accessible");
  return false;
}

Keybar browser_bar(bool pick) {
  Keybar bar = compact_bar({label_number("Help"), label_number("Hidden"), label_number("byName"), label_number("byExt"),
                            label_number("byTime"), label_number("Size"), label_number("Unsort"),
                            label_number("Revers"), label_number("FilHis"), label_number("Filter")});
  // File history is offered only outside pick mode, and only when the ring holds files.
  set_key(bar, BarVariant::plain, 8, label_number("FilHis"), !pick && file_ring.count > 0);
  for (std::size_t slot = 0; slot < stored_slots; ++slot) {
    // Slot s uses Ctrl bar keys 2s (store) and 2s + 1 (recall, with its own label and enabled only
    // once the slot holds a directory).
    const int index = static_cast<int>(2 * slot);
    set_key(bar, BarVariant::ctrl, index, label_number("Store"), true);
    set_key(bar, BarVariant::ctrl, index + 1, static_cast<std::uint8_t>(label_number("recal0") + slot),
            !browser.stored[slot].empty());
  }
  // The label names what Ctrl-F9 would switch to; the key is disabled when picking.
  set_key(bar, BarVariant::ctrl, 8, file_ring.state_switch != 0 ? label_number("StaOff") : label_number("StaOn"), !pick);
  set_key(bar, BarVariant::ctrl, 9, label_number("Home"), true);
  set_key(bar, BarVariant::alt, 0, label_number("Drive"), true);
  set_key(bar, BarVariant::alt, 1, label_number("Drive"), true);
  set_key(bar, BarVariant::alt, 3, label_number("ReRead"), true);
  set_key(bar, BarVariant::alt, 5, label_number("SizeKb"), true);
  return bar;
}

// Size, read-only and time are read when an entry is first shown or sorted by them.
BrowserEntry& with_details(const BrowserEntry* listed) {
  // The index comes from the pointer's offset in browser.scanned, so `listed` must point into that
  // vector, as listed_entries' rows do. This also yields a writable entry.
  BrowserEntry& e = browser.scanned[static_cast<std::size_t>(listed - browser.scanned.data())];
  // Details are filled at most once per scan.
  if (!e.entry.detailed) fill_details(e.entry, e.entry.name);
  return e;
}

void read_all_details() {
  // Sorting by size or time needs the details of every entry, not only those drawn.
  for (const BrowserEntry& e : browser.scanned) with_details(&e);
}

const char* row_of(int index, void* context) {
  Listing& listing = *static_cast<Listing*>(context);
  // draw_list_rows calls this for each visible row, so details are read only for rows that come
  // into view.
  listing.row_text = browser_row_text(with_details(listing.rows[static_cast<std::size_t>(index)]), browser.name_width,
                                      browser.size_in_units);
  return listing.row_text.c_str();
}

std::string_view shown_name_of(int index, void* context) {
  // Quick search matches against the CP866 shown name.
  return static_cast<Listing*>(context)->rows[static_cast<std::size_t>(index)]->shown;
}

bool same_name(std::string_view a, std::string_view b) {
  // Byte-folded on both sides; names of different lengths never match.
  return std::ranges::equal(a, b, [](char x, char y) { return fold_byte(x) == fold_byte(y); });
}

int row_to_select(const Listing& listing) {
  for (std::size_t i = 0; i < listing.rows.size(); ++i) {
    // The first row whose name matches, folding case. The first row when none matches.
    if (same_name(listing.rows[i]->shown, name_as_cp866(browser.name_to_select))) return static_cast<int>(i);
  }
  return 0;
}

const BrowserEntry* selected_entry(const Listing& listing) {
  if (listing.rows.empty()) return nullptr;
  // Relies on the list's selection lying within the rows.
  return listing.rows[static_cast<std::size_t>(listing.list.selection)];
}

bool is_directory(const BrowserEntry& e) { return (e.entry.attributes & attribute::directory) != 0; }

int open_chosen_file(Listing& listing, const BrowserEntry& e, bool inverse_state) {
  // The full path is built from the entry's raw name; an empty path means a message has already
  // been shown.
  std::string path = chosen_path(e.entry.name);
  if (path.empty()) return keep_listing;
  browser.last_path = std::move(path);
  if (listing.pick != nullptr) {
    *listing.pick = browser.last_path;
    // In pick mode the path is handed back and nothing is added to the ring.
    return code::leave | code::open;
  }
  if (inverse_state) program.file_start_marker = 4;
  // A file the ring refuses keeps the listing open.
  return add_to_ring(browser.last_path) ? code::leave | code::open : keep_listing;
}

int enter_key(Listing& listing, bool inverse_state) {
  const BrowserEntry* e = selected_entry(listing);
  if (e == nullptr) return keep_listing;
  if (!is_directory(*e)) return open_chosen_file(listing, *e, inverse_state);
  // Ctrl-Enter works only on files.
  if (inverse_state) {
    error_beep();
    return keep_listing;
  }
  // Taken before the change, so going up from /a/b selects "b" in /a.
  const std::string name_left(last_component(browser.directory));
  // The bare name is resolved against the working directory, which is the directory shown.
  if (!enter_directory(e->entry.name)) return keep_listing;
  if (e->entry.name == "..") browser.name_to_select = name_left;
  else browser.name_to_select.clear();
  // browse sees the new working directory, rescans it, and selects name_to_select.
  return code::discard_cache;
}

int open_named_file(Listing& listing) {
  if (listing.pick != nullptr) {
    error_beep();
    return keep_listing;
  }
  std::string name = browser.last_path;
  // The prompt starts from the last path. A cancel or an empty answer keeps the listing.
  if (file_name_input(" Open file ", name, file_name_history, false) == 0 || name.empty()) return keep_listing;
  // A name without '/' is joined to the directory shown; a name with '/' is used as typed.
  if (name.find('/') == std::string::npos) name = chosen_path(name);
  if (name.empty()) return keep_listing;
  browser.last_path = std::move(name);
  // The file is opened and closed at once; a failed open keeps the listing.
  const int descriptor = open_or_create(browser.last_path.c_str(), false);
  if (descriptor < 0) return keep_listing;
  sys_close(descriptor);
  return add_to_ring(browser.last_path) ? code::leave | code::open | code::discard_cache : keep_listing;
}

int delete_key(Listing& listing) {
  const BrowserEntry* e = selected_entry(listing);
  if (e == nullptr) return keep_listing;
  if (is_directory(*e)) {
    error_beep();
    return keep_listing;
  }
  // A refused confirmation keeps the file.
  if (confirm_action_about("Really delete \"%s\"", e->entry.name) == 0) return keep_listing;
  // The working directory is the one shown: the bare name reaches the file at any depth.
  if (delete_file(e->entry.name) != 0) {
    show_message("Couldn't delete file");
    return keep_listing;
  }
  // After the rescan, the neighbour of the deleted row is selected.
  return code::select_neighbour | code::discard_cache;
}

int change_to(const std::string& directory) {
  // The new directory starts with nothing to select again.
  return enter_directory(directory) ? code::discard_cache | code::clear_name_to_select : keep_listing;
}

int up_key() {
  const std::string name_left(last_component(browser.directory));
  if (!enter_directory("..")) return keep_listing;
  // As Enter on "..": the directory just left is selected.
  browser.name_to_select = name_left;
  return code::discard_cache;
}

int drive_key() {
  // Preselects the letter of the mount that holds the directory shown.
  const int result = drive_menu(drive_letter_of(browser.directory));
  if (result == drive_menu_escaped) return keep_listing;
  // Any other value is the error number from the failed change.
  if (result != 0) {
    show_message("Directory not accessible");
    return keep_listing;
  }
  return code::discard_cache | code::clear_name_to_select;
}

int sort_key(int order) {
  browser.order = order;
  // The selection follows the same entry through the re-sort.
  return code::keep_selected_name;
}

int stored_directory_key(std::uint16_t key) {
  // Ctrl-F3 gives offset 2 and stores into slot 1; Ctrl-F4 gives 3 and recalls slot 1. This relies
  // on Ctrl-F1 to Ctrl-F8 being consecutive codes, as the range test in browser_key takes them.
  const auto slot = static_cast<std::size_t>((key - key::ctrl_f1) / 2);
  if ((key - key::ctrl_f1) % 2 == 0) {
    browser.stored[slot] = browser.directory;
    return keep_listing;
  }
  // An empty slot does nothing.
  if (browser.stored[slot].empty()) return keep_listing;
  return change_to(browser.stored[slot]);
}

// What a key does: a result code, or keep_listing.
int browser_key(Listing& listing, std::uint16_t key) {
  const bool pick = listing.pick != nullptr;
  switch (key) {
    case key::enter:
      return enter_key(listing, false);
    case key::ctrl_enter:
      return enter_key(listing, true);
    case key::esc:
      // Leaves without the open bit, so nothing is opened.
      return code::leave;
    case key::f1:
      show_help("FileList");
      return keep_listing;
    case key::f2:
      browser.show_hidden = !browser.show_hidden;
      return code::keep_selected_name;
    case key::f3:
      return sort_key(sort_order::name);
    case key::f4:
      return sort_key(sort_order::extension);
    case key::f5:
      return sort_key(sort_order::time);
    case key::f6:
      return sort_key(sort_order::size);
    case key::f7:
      return sort_key(sort_order::unsorted);
    case key::f8:
      browser.direction = -browser.direction;
      return code::keep_selected_name;
    case key::f9:
      // browse shows the history after the listing closes, unless picking.
      return code::leave | code::file_history;
    case key::f10:
      // A nonzero result means a new filter was accepted; the next listing filters with it.
      return filter_input(browser.filter, filter_length, filter_history) != 0 ? code::keep_selected_name : keep_listing;
    case key::ins:
      return open_named_file(listing);
    case key::del:
      return delete_key(listing);
    case 0x1C:  // Ctrl-\: the root
      return change_to("/");
    case key::ctrl_pgup:
      return up_key();
    case key::ctrl_f10:
      return change_to(browser.saved_directory);
    case key::ctrl_f9:
      // Toggles between 0 and 0xFF outside pick mode; the bar is rebuilt either way, so its label
      // follows.
      if (!pick) file_ring.state_switch = file_ring.state_switch != 0 ? 0 : 0xFF;
      listing.bar = browser_bar(pick);
      return keep_listing;
    case key::alt_f1:
    case key::alt_f2:
      return drive_key();
    case key::alt_f4:
      // Rescans while keeping the selected name. browse pushes this key on entry when rereading is
      // set.
      return code::keep_selected_name | code::discard_cache;
    case key::alt_f6:
      browser.size_in_units = !browser.size_in_units;
      // Only the row text changes, and row_of reads the flag on every draw, so no new listing is
      // needed.
      return keep_listing;
    default:
      break;
  }
  // Ctrl-F1 to Ctrl-F8 store and recall directories.
  if (key >= key::ctrl_f1 && key <= key::ctrl_f8) return stored_directory_key(key);
  // Any other key goes to quick search; a key it does not take beeps.
  const QuickSearchItems items{listing.list.count, shown_name_of, &listing};
  if (!quick_search_key(key, listing.list, items)) error_beep();
  return keep_listing;
}

void remember_names(const Listing& listing, int result) {
  // Runs while `rows` still points into the unchanged scan.
  if ((result & code::clear_name_to_select) != 0) browser.name_to_select.clear();
  const int count = listing.list.count;
  const int selection = listing.list.selection;
  if ((result & code::keep_selected_name) != 0 && count > 0) {
    browser.name_to_select = listing.rows[static_cast<std::size_t>(selection)]->entry.name;
  }
  if ((result & code::select_neighbour) != 0 && count > 1) {
    // Deleting the last of 5 rows (selection 4) selects row 3's name. With a single row the name
    // is left as it was.
    const int neighbour = selection + 1 < count ? selection + 1 : selection - 1;
    browser.name_to_select = listing.rows[static_cast<std::size_t>(neighbour)]->entry.name;
  }
  if ((result & code::discard_cache) != 0) browser.cached = false;
}

// The names are system text: drawn over the name column of the rows as their own UTF-8 text.
void draw_names(const Listing& listing) {
  // Paints over the CP866 name column that row_of drew, with the raw names, measured in screen
  // cells rather than bytes.
  const ListRecord& list = listing.list;
  const int top = newest_window().top + 2;
  const int column = center_column(list.row_width);
  // Stops at the last entry when the list is shorter than the window.
  for (int row = 0; row < list.rows && list.top + row < list.count; ++row) {
    const int index = list.top + row;
    const std::string& name = listing.rows[static_cast<std::size_t>(index)]->entry.name;
    const std::uint8_t colour = index == list.selection ? list.selected_colour : list.item_colour;
    put_system_text_field(top + row, column, name, browser.name_width, ' ', colour);
    // The same two bytes browser_row_text writes for a cut name and a column bar, chosen here by
    // cell width.
    put_char(top + row, column + browser.name_width, system_text_width(name) > browser.name_width ? 0x10 : 0xB3);
  }
}

// The last characters of `text` that fit in `width` cells.
std::string_view tail_in_cells(std::string_view text, int width) {
  while (system_text_width(text) > width) text.remove_prefix(std::max<std::size_t>(read_utf8(text).length, 1));
  // Whole UTF-8 characters were dropped from the front, at least one byte per step so a bad byte
  // cannot stall the loop; a deep path keeps its last components.
  return text;
}

// The directory in the top frame, centred.
void draw_directory_caption(int width) {
  // A path wider than the window shows its end.
  const std::string_view shown = tail_in_cells(browser.directory, width);
  const int cells = system_text_width(shown);
  put_system_text(newest_window().top + 1, center_column(cells), shown, cells);
}

// Shows one listing until a key gives a result code.
int run_listing(std::string* pick) {
  Listing listing;
  listing.pick = pick;
  // Details are read before sorting by size or time.
  if (browser.order == sort_order::size || browser.order == sort_order::time) read_all_details();
  listing.rows = listed_entries(browser.scanned, browser.show_hidden, browser.filter, browser.order, browser.direction);
  listing.bar = browser_bar(pick != nullptr);
  // Name column plus the other 36 columns, at most the screen less 2: on 80 columns a width of 32
  // gives 68.
  const int width = std::min(browser.name_width + row_columns_beside_name, screen_cols - 2);
  ListRecord& list = listing.list;
  list.count = static_cast<int>(listing.rows.size());
  list.rows = list_height();
  list.row_width = width;
  list_set_colours(list, palette_colour(palette_index::list_frame), palette_colour(palette_index::list_selected),
                   palette_colour(palette_index::list_item));
  // Selects the remembered name's row, then brings the list's top and selection into range.
  list_center_on(row_to_select(listing), list);
  list_normalize(list);
  clear_quick_search();
  // Fixed at the start of the listing; a new filter reaches the frame through a new listing.
  const std::string footer = browser.filter;
  const auto draw_frame = [&] {
    open_window(list.rows, width, {}, {footer, 'C'}, {}, 'C', list.frame_colour, 0);
    draw_directory_caption(width);
  };
  draw_frame();
  int result = keep_listing;
  bool searching = false;
  while (result == keep_listing) {
    // When a quick search ends, the frame is closed and opened again, so its caption and footer
    // are redrawn.
    if (quick_search_ended(searching)) {
      close_window();
      draw_frame();
    }
    // Rows first, then the names over them: reversing the order would leave the CP866 names
    // showing.
    draw_list_rows(list, searching, &listing, row_of);
    draw_names(listing);
    result = browser_key(listing, read_list_key(&listing.bar, list));
  }
  // Before close_window, while the rows are still valid.
  remember_names(listing, result);
  close_window();
  return result;
}

// Keeps the working directory of the program for the length of a browser run; it is held open,
// so it is found again at any depth.
class WorkingDirectoryKept {
 public:
  // Holding "." open lets the destructor return to this directory even when its path is too deep
  // to name. The path string is kept for Ctrl-F10.
  WorkingDirectoryKept() : directory_(working_directory()), held_(".") {}
  // Runs when browse's inner block ends, whatever result ended the loop.
  ~WorkingDirectoryKept() { held_.change_to(); }
  WorkingDirectoryKept(const WorkingDirectoryKept&) = delete;
  WorkingDirectoryKept& operator=(const WorkingDirectoryKept&) = delete;
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
  HeldDirectory held_;
};

}  // namespace

bool browse(bool file_open, std::string* pick) {
  // The pushed Alt-F4 makes the first listing rescan at once, keeping its selection. Without a
  // cache a scan happens anyway.
  if (is_on(settings.reread_on_entry) && browser.cached) push_key(key::alt_f4);
  int result = 0;
  {
    const WorkingDirectoryKept kept;
    browser.saved_directory = kept.directory();
    // Returns to the directory shown last time. If that fails the cache is dropped, so the scan
    // shows where the program actually is.
    if (!browser.directory.empty() && change_directory(browser.directory) != 0) browser.cached = false;
    // With no cached listing, the open file's name is selected.
    if (!browser.cached && file_open) browser.name_to_select = last_component(current_file().file_name.data());
    do {
      // Read again after each listing, because keys change the working directory; a different
      // directory makes the cache stale.
      const std::string directory = working_directory();
      if (directory != browser.directory) browser.cached = false;
      browser.directory = directory;
      if (!browser.cached) scan_directory();
      result = run_listing(pick);
    } while ((result & code::leave) == 0);
  }
  // By now the program's working directory is back, before history or opening.
  const bool chosen = (result & code::open) != 0;
  // A pick only reports whether a path was written.
  if (pick != nullptr) return chosen;
  if ((result & code::file_history) != 0) file_history(file_open);
  if (chosen) restart_file();
  return chosen;
}

// Everything goes back to its defaults: the directory, slots, cache, order and filter.
void reset_file_browser() { browser = BrowserState{}; }

}  // namespace vorn
