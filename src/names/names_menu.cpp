/*
 * Lists the user's names and comments from one of the store's three indexes, merged with the open
 * file's symbols, and lets keys jump to, shift, filter or clear them. Each pass of names_menu
 * builds a fresh Listing: fill_rows takes the store's snapshot, merges in the symbols in the same
 * order, and drops rows outside the mode or filter. menu_key handles one key and returns a
 * KeyResult whose After value tells the outer loop to keep reading keys, rebuild, restart or
 * leave. MenuState outlives each opening. A failed index self-check keeps the menu shut until F8
 * or reset_names_menu clears it.
 */
#include "names/names_menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "exe/executable_state.h"
#include "expressions/number_reader.h"
#include "file/file_context.h"
#include "matching/string_pattern.h"
#include "file/file_hooks.h"
#include "names/name_keeping_hooks.h"
#include "names/name_lookup.h"
#include "names/name_store.h"
#include "names/symbol_names.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/input_dialog.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/quick_search.h"
#include "ui/status_line.h"
#include "ui/help_viewer.h"
#include "ui/windows.h"
#include "view_services/offset_text.h"

namespace vorn {
namespace {

// Returned when the caller should not move. Also used as the place to select after a mode or
// source change.
constexpr std::uint64_t no_jump = ~std::uint64_t{0};
// Shown as the error number when an index's reachable nodes and its count differ.
constexpr unsigned counts_disagree = 421;
constexpr int filter_length = 40;
constexpr int shift_length = 15;

enum class Source : std::uint8_t { text, local, global };
// F2 steps through these with +1 modulo 3, so the declared order is the cycle order, and
// mode_captions is indexed by it.
enum class DisplayMode : std::uint8_t { names, comments, both };
constexpr std::array<std::string_view, 3> mode_captions = {"-;", ";;", "+;"};

// Kept across openings, so the source, mode, filter and sideways scroll a user chose are there
// next time.
struct MenuState {
  Source source = Source::text;
  DisplayMode mode = DisplayMode::both;
  std::string filter;
  int scroll = 0;
};
MenuState menu;
// Set by indexes_sound. Cleared by F8 and reset_names_menu.
bool self_check_failed = false;

// A row of the list: an entry of the user's, or else a symbol of the file.
struct Row {
  // merged_rows sets exactly one of the two pointers.
  const NameEntry* entry = nullptr;
  const FileSymbol* symbol = nullptr;

  std::string_view text() const { return entry != nullptr ? std::string_view(entry->text) : symbol_text(*symbol); }
  std::uint64_t address() const { return entry != nullptr ? entry->address : symbol->address; }
  // File symbols count as local, so their address is an image address.
  bool is_local() const { return entry == nullptr || entry->is_local(); }
};

// One opening of the list: its rows and what drawing them needs.
struct Listing {
  std::vector<Row> rows;
  int text_width = 0;
  int widest = -1;  // the longest text, measured when first needed (symbols are demangled then)
  bool wide_addresses = false;
  std::string row_text;
  ListRecord list;
};

const BalancedIndex& source_index() {
  switch (menu.source) {
    case Source::local: return names.index(NameScope::local);
    case Source::global: return names.index(NameScope::global);
    case Source::text: break;
  }
  return names.text_index();
}

// Symbols are never comments: in comments mode they are dropped, and in names mode they stay.
bool fits_mode(const Row& row) {
  if (menu.mode == DisplayMode::both) return true;
  const bool comment = row.entry != nullptr && row.entry->is_comment();
  return comment == (menu.mode == DisplayMode::comments);
}

// The filter's patterns, case-insensitive (a leading "!" inverts them, as in every filter).
bool fits_filter(const Row& row) {
  return menu.filter.empty() || match_pattern(row.text(), menu.filter, true) == pattern_matches;
}

// The file's symbols that the source lists, in its order: by address for the local source,
// by text for the text source; none for the global source or while they are hidden.
std::vector<const FileSymbol*> listed_symbols() {
  std::vector<const FileSymbol*> symbols;
  if (!file_symbols_shown() || menu.source == Source::global) return symbols;
  if (menu.source == Source::text) {
    const std::span<const FileSymbol* const> ordered = symbols_by_text();
    return {ordered.begin(), ordered.end()};
  }
  symbols.reserve(open_file_symbols().size());
  for (const FileSymbol& symbol : open_file_symbols().by_address()) symbols.push_back(&symbol);
  return symbols;
}

// Whether a symbol comes before an entry of the user's in the source's order.
bool symbol_first(const FileSymbol& symbol, const NameEntry& entry) {
  // Strict comparison, so on equal texts or addresses the user's entry comes before the symbol.
  if (menu.source == Source::text) return compare_name_texts(symbol_text(symbol), entry.text) < 0;
  return symbol.address < entry.address;
}

// The user's entries of the source merged with the file's symbols, each list in its order.
std::vector<Row> merged_rows() {
  // partition_point below needs the symbols ordered as symbol_first orders them against the
  // entries. Starting each search at the current iterator keeps the merge a single forward pass.
  const std::vector<NameEntry*>& entries = names.snapshot(source_index());
  const std::vector<const FileSymbol*> symbols = listed_symbols();
  std::vector<Row> rows;
  rows.reserve(entries.size() + symbols.size());
  auto symbol = symbols.begin();
  for (const NameEntry* entry : entries) {
    // Found by halving, so that only a few symbols' texts are made (demangled) for each entry.
    const auto before_entry = std::partition_point(symbol, symbols.end(),
                                                   [entry](const FileSymbol* each) { return symbol_first(*each, *entry); });
    // Symbols that sort before this entry go first.
    for (; symbol != before_entry; ++symbol) rows.push_back(Row{nullptr, *symbol});
    rows.push_back(Row{entry, nullptr});
  }
  // Symbols after the last entry, or all of them when the source has no entries.
  for (; symbol != symbols.end(); ++symbol) rows.push_back(Row{nullptr, *symbol});
  return rows;
}

// Walks global, local and text indexes; any one whose reachable nodes differ from its stored count
// fails the whole check.
bool counts_agree() {
  for (const BalancedIndex* index : {&names.index(NameScope::global), &names.index(NameScope::local), &names.text_index()}) {
    if (index->reachable_nodes() != index->count()) return false;
  }
  return true;
}

void fill_rows(Listing& listing) {
  listing.rows = merged_rows();
  // Filtering after the merge keeps both lists' order among the rows that stay.
  std::erase_if(listing.rows, [](const Row& row) { return !fits_mode(row) || !fits_filter(row); });
  // The rows changed, so the widest text must be measured again.
  listing.widest = -1;
  // row_of and text_of index rows by list position, so the list's count must equal the row count.
  listing.list.count = static_cast<int>(listing.rows.size());
}

// Measured only when Right is pressed, since each symbol's text may have to be demangled.
int widest_text(Listing& listing) {
  if (listing.widest < 0) {
    listing.widest = 0;
    for (const Row& row : listing.rows) listing.widest = std::max(listing.widest, static_cast<int>(row.text().size()));
  }
  return listing.widest;
}

// Fills the rows from the source's snapshot; false, having said so, when memory runs out.
bool build_rows(Listing& listing) {
  // Building the rows or the merged list can throw bad_alloc; the caller then returns no_jump.
  try {
    fill_rows(listing);
  } catch (const std::bad_alloc&) {
    show_message("%s %s", "Names:", "not enough memory");
    show_message("Names error");
    return false;
  }
  return true;
}

// The file offset of a row; all ones when a local address maps to none.
std::uint64_t offset_of(const Row& row) {
  return row.is_local() ? executable.image.address_to_offset(row.address()) : row.address();
}

// The first row at the cursor: local at its image address, else global.
int row_at(const Listing& listing, std::uint64_t offset) {
  // Computed once for all rows. A file with no addresses compares its local rows against the plain
  // offset.
  const std::uint64_t va = executable.image.has_addresses() ? executable.image.offset_to_va(offset) : offset;
  for (std::size_t index = 0; index < listing.rows.size(); ++index) {
    const Row& row = listing.rows[index];
    // The first match wins. With no match, or no rows, the first row is selected.
    if (row.address() == (row.is_local() ? va : offset)) return static_cast<int>(index);
  }
  return 0;
}

// The mark after the address: ";" for a comment, "*" for a symbol of the file.
char row_mark(const Row& row) {
  if (row.entry == nullptr) return '*';
  return row.entry->is_comment() ? ';' : ' ';
}

// The returned pointer is into listing.row_text and is good only until the next call. The row is a
// '.' for a local row, the address digits, a space, the mark, then the text clipped to text_width
// from menu.scroll.
const char* row_of(int index, void* context) {
  Listing& listing = *static_cast<Listing*>(context);
  const Row& row = listing.rows[static_cast<std::size_t>(index)];
  listing.row_text = std::string(1, row.is_local() ? '.' : ' ') + address_digits(row.address(), listing.wide_addresses) +
                     ' ' + row_mark(row) + field_text_with_marks(row.text(), listing.text_width, menu.scroll);
  return listing.row_text.c_str();
}

// Quick search matches the shown text, without the address or mark.
std::string_view text_of(int index, void* context) {
  return static_cast<Listing*>(context)->rows[static_cast<std::size_t>(index)].text();
}

bool any_symbols() { return !open_file_symbols().empty(); }
// Local rows come from local entries, or from symbols while they are shown.
bool any_local_rows() { return !names.index(NameScope::local).empty() || (file_symbols_shown() && any_symbols()); }

// set_key's index n is the key F(n+1). For F3, F4, F5, F7, F8 and F10 the enabling test is the one
// menu_key makes before acting on that key.
Keybar menu_bar() {
  Keybar bar = compact_bar({label_number("Help"), label_number("Coment"), label_number("Local"), label_number("Global"),
                            label_number("Names"), label_number("Shift"), label_number("SymTbl"),
                            label_number("Clear"), label_number("Filter"), label_number("Naked")});
  const bool any = names.count() > 0;
  set_key(bar, BarVariant::plain, 2, label_number("Local"), any_local_rows());
  set_key(bar, BarVariant::plain, 3, label_number("Global"), !names.index(NameScope::global).empty());
  set_key(bar, BarVariant::plain, 4, label_number("Names"), any || any_symbols());
  set_key(bar, BarVariant::plain, 5, label_number("Shift"), any);
  set_key(bar, BarVariant::plain, 6, label_number("SymTbl"), any_symbols());
  set_key(bar, BarVariant::plain, 7, label_number("Clear"), any);
  set_key(bar, BarVariant::plain, 9, label_number("Naked"), any_symbols());
  return bar;
}

// Asks the distance of a shift of the entries of `entry`'s scope from it on, and moves them.
// True when any entry moved.
bool shift_from(const NameEntry& entry, std::uint64_t cursor_offset) {
  const NameScope scope = entry.scope;
  const std::uint64_t from = entry.address;
  const std::string title = format_text(" Shift %s ", entry.is_local() ? "locals" : "globals");
  std::string text = "+0";
  ShiftAnswer answer;
  // Asks until the text reads as a number. A cancelled dialog (0) gives up with nothing moved.
  while (!answer.valid) {
    if (input_dialog(text, shift_length, shift_length, title, "", 0, 0, false) == 0) return false;
    answer = read_shift_answer(text);
    if (!answer.valid) show_message("Invalid number");
  }
  std::uint64_t distance = answer.value;
  if (answer.to_target) {
    std::uint64_t target = answer.value;
    if (target == 0) {
      // A target of 0 means the cursor: its image address for locals, its file offset for globals.
      target = scope == NameScope::local ? executable.image.offset_to_va(cursor_offset) : cursor_offset;
      if (target == no_address) {
        show_message("Local offset not available");
        return false;
      }
    }
    // Wraps modulo 2^64. From 0x500 to target 0x400 gives 0xFFFFFFFFFFFFFF00, which shift adds as
    // -0x100.
    distance = target - from;
  }
  // Entries that would wrap past either end, land on all ones, or land on an entry that stays
  // are refused as a whole: no entry moves.
  if (!names.shift_fits(scope, from, distance)) {
    show_message("Offset already used");
    return false;
  }
  const std::size_t moved = names.shift(scope, from, distance);
  // The hook runs only when something moved, so kept names follow the new addresses.
  if (moved > 0) call_hook(name_keeping_hooks.scope_shifted, scope);
  show_message("%d names has been shifted", static_cast<int>(moved));
  return moved > 0;
}

// keep reads another key; rebuild reselects the row at the offset given; rebuild_first passes
// no_jump instead; restart and keep reselect at the cursor; leave returns the offset. Every pass
// back through the loop reruns the self-check.
enum class After : std::uint8_t { keep, rebuild, rebuild_first, restart, leave };

struct KeyResult {
  After after = After::keep;
  std::uint64_t offset = no_jump;
};

KeyResult menu_key(std::uint16_t code, Listing& listing, std::uint64_t cursor_offset) {
  ListRecord& list = listing.list;
  // list.selection indexes rows; nothing is selected in an empty list.
  const Row* selected = list.count > 0 ? &listing.rows[static_cast<std::size_t>(list.selection)] : nullptr;
  switch (code) {
    case key::enter: {
      const std::uint64_t offset = selected != nullptr ? offset_of(*selected) : no_address;
      // A local row whose address maps to no offset, or an offset past the file's end, cannot be
      // jumped to.
      if (offset == no_address || offset >= file_context.file_size) {
        error_beep();
        return {};
      }
      return {After::leave, offset};
    }
    case key::esc: return {After::leave, no_jump};
    case key::f1: show_help("NamesMenu"); return {};
    case key::f2:
      // names → comments → both → names.
      menu.mode = static_cast<DisplayMode>((static_cast<int>(menu.mode) + 1) % 3);
      return {After::rebuild_first};
    case key::f3:
    case key::f4:
    case key::f5: {
      const Source source = code == key::f3 ? Source::local : code == key::f4 ? Source::global : Source::text;
      const bool available = source == Source::local    ? any_local_rows()
                             : source == Source::global ? !names.index(NameScope::global).empty()
                                                        : names.count() > 0 || any_symbols();
      // A source with nothing to show beeps instead, through the break.
      if (!available) break;
      menu.source = source;
      return {After::rebuild_first};
    }
    case key::f6:
      // The file's symbols stay where the file puts them.
      if (selected == nullptr || selected->entry == nullptr) break;
      // Restart, because the shifted entries' addresses, and thus the order, have changed.
      return {shift_from(*selected->entry, cursor_offset) ? After::restart : After::keep};
    case key::f7:
      if (!any_symbols()) break;
      toggle_file_symbols();
      // The selection is kept by the old selected row's file offset and found again among the new
      // rows.
      return {After::rebuild, selected != nullptr ? offset_of(*selected) : no_jump};
    case key::f8:
      if (names.count() == 0) break;
      names.clear();
      call_hook(name_keeping_hooks.all_cleared);
      // The indexes are now empty, so the check may pass again.
      self_check_failed = false;
      return {After::restart};
    case key::f9: {
      // A cancelled filter input (0) leaves the list as it was.
      if (filter_input(menu.filter, filter_length, 0) == 0) return {};
      return {After::rebuild, selected != nullptr ? offset_of(*selected) : no_jump};
    }
    case key::f10:
      if (!any_symbols()) break;
      toggle_raw_symbol_names();
      return {After::rebuild, selected != nullptr ? offset_of(*selected) : no_jump};
    case key::left:
      if (menu.scroll > 0) --menu.scroll;
      return {};
    case key::right:
      // Stops once the visible width reaches the widest text: a width of 60 and widest text of 70
      // allow a scroll of up to 10.
      if (menu.scroll + listing.text_width < widest_text(listing)) ++menu.scroll;
      return {};
    default: {
      // Any other key goes to quick search; a key it does not take beeps.
      const QuickSearchItems items{list.count, text_of, &listing};
      if (!quick_search_key(code, list, items)) error_beep();
      return {};
    }
  }
  error_beep();
  return {};
}

// The self-check of the indexes; a failure keeps the menu closed until the names are cleared.
bool indexes_sound() {
  // Counted once: after a failure each opening only reports the error, without walking the indexes
  // again.
  if (!self_check_failed && !counts_agree()) {
    show_message("Error %u", counts_disagree);
    self_check_failed = true;
  }
  if (self_check_failed) show_message("Names error");
  return !self_check_failed;
}

void select_row(Listing& listing, int row) {
  ListRecord& list = listing.list;
  // Centre first, then normalize so the selection and top row are in range.
  list_center_on(row, list);
  list_normalize(list);
}

}  // namespace

void reset_names_menu() {
  menu = MenuState{};
  self_check_failed = false;
  reset_symbol_switches();
}

// The digits are hexadecimal. "-10" is a relative distance of -16 as two's complement. "=-10" is
// the target 2^64 - 16.
ShiftAnswer read_shift_answer(std::string_view text) {
  ShiftAnswer answer;
  answer.to_target = text.starts_with('=');
  if (answer.to_target) text.remove_prefix(1);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const std::optional<std::size_t> end = parse_number32(text, value, 16);
  // After the optional "=" and one sign, the rest must be digits only; an empty rest is refused.
  if (!end || *end == 0 || *end != text.size()) return answer;
  answer.valid = true;
  if (answer.to_target) {
    answer.value = negative ? 0 - std::uint64_t{value} : value;
  } else {
    // The 32-bit value is read as signed before the sign is applied, then widened to a 64-bit
    // two's complement distance.
    const auto distance = static_cast<std::int64_t>(static_cast<std::int32_t>(value));
    answer.value = static_cast<std::uint64_t>(negative ? -distance : distance);
  }
  return answer;
}

// Each outer pass reopens the menu on a fresh Listing. It runs until a key returns leave, or the
// self-check or memory fails.
std::uint64_t names_menu(std::uint64_t cursor_offset) {
  std::uint64_t select_offset = cursor_offset;
  while (true) {
    if (!indexes_sound()) return no_jump;
    Listing listing;
    const int width = screen_cols - 8;
    listing.wide_addresses = long_addresses();
    // The address column takes 20 columns with long addresses and 11 otherwise; the text keeps at
    // least one.
    listing.text_width = std::max(1, width - (listing.wide_addresses ? 20 : 11));
    ListRecord& list = listing.list;
    list.rows = screen_rows - 6;
    list.row_width = width;
    list_set_colours(list, palette_colour(palette_index::list_frame), palette_colour(palette_index::list_selected),
                     palette_colour(palette_index::list_item));
    if (!build_rows(listing)) return no_jump;
    select_row(listing, row_at(listing, select_offset));
    clear_quick_search();
    Keybar bar = menu_bar();
    const auto draw_frame = [&] {
      open_window(list.rows, width, {mode_captions[static_cast<std::size_t>(menu.mode)], 'C'}, {menu.filter, 'C'}, {},
                  'L', list.frame_colour, 0);
    };
    draw_frame();
    KeyResult result;
    bool searching = false;
    while (result.after == After::keep) {
      // The frame is drawn again when a quick search ends.
      if (quick_search_ended(searching)) {
        close_window();
        draw_frame();
      }
      draw_list_rows(list, searching, &listing, row_of);
      result = menu_key(read_list_key(&bar, list), listing, cursor_offset);
    }
    close_window();
    // The rows are rebuilt around select_offset on the next pass.
    switch (result.after) {
      case After::leave: return result.offset;
      case After::rebuild: select_offset = result.offset; break;
      case After::rebuild_first: select_offset = no_jump; break;
      case After::restart:
      case After::keep: select_offset = cursor_offset; break;
    }
  }
}

}  // namespace vorn
