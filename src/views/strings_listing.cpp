/*
 * Builds and shows the strings listing from the shared StringsListing state. scan_strings clears
 * that state and runs three passes over the file or the marked block: single-byte, UTF-16 at even
 * offsets and UTF-16 at odd offsets. Each pass reads pieces into a scanner, and the found strings
 * are then put in offset order. filter_strings narrows those to `shown` by kind, minimum length
 * and pattern. strings_listing alternates show_strings, which runs one window and returns the key
 * that closed it, with apply_key, which changes a setting and refilters or rescans, keeping the
 * selection near the string that was selected.
 */
#include "views/strings_listing.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "matching/string_pattern.h"
#include "platform/clipboard.h"
#include "platform/cp866_unicode.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/format_text.h"
#include "ui/help_viewer.h"
#include "ui/input_dialog.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "ui/progress.h"
#include "ui/status_line.h"
#include "ui/windows.h"
#include "view_services/offset_text.h"
#include "views/block.h"
#include "views/code_pages.h"
#include "views/utf8_strings_scan.h"

namespace vorn {

StringsListing strings_listing_state;

namespace {

StringsListing& listing = strings_listing_state;

// With 64 KiB pieces, Esc is checked about once per 8 MiB read.
constexpr std::uint32_t pieces_between_key_checks = 128;
constexpr std::array<std::string_view, 5> error_messages = {"", "not enough memory", "Read error", "Too many strings",
                                                            "Aborted by hacker"};
constexpr Keybar strings_bar = compact_bar({label_number("Help"), label_number("Offset"), 0, label_number("ReRead"), 0,
                                            label_number("Type"), 0, 0, label_number("Filter"), 0, 0, 0});

struct Range {
  std::uint64_t start;
  std::uint64_t end;  // just past the last byte
};

std::string_view pass_title(int kind) {
  if (kind == string_kind::ansi) return "ANSI strings";
  return kind == string_kind::utf16_even ? "Unicode(Even) strings" : "Unicode(Odd) strings";
}

// Looks up is_member once for each byte, so scanners test characters by index; set 0 serves the
// single-byte pass, set 1 the UTF-16 passes.
std::array<bool, 256> members_of(int set) {
  std::array<bool, 256> members{};
  for (int byte = 0; byte < 256; ++byte) members[static_cast<std::size_t>(byte)] = is_member(static_cast<std::uint8_t>(byte), set);
  return members;
}

// Reads the range from `start` piece by piece into `scanner`; sets the error code when it
// stops early.
template <typename Scanner>
void read_pass(Scanner& scanner, int kind, std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& buffer) {
  show_processing(pass_title(kind));
  progress_start_range(start, end);
  std::uint32_t pieces = 0;
  for (std::uint64_t at = start; at < end;) {
    // The last piece may be shorter than scan_piece_size.
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(scan_piece_size, end - at));
    // A hole of a sparse file holds no strings: it is skipped by whole code units.
    if (const std::uint64_t data = std::min(skip_zero_hole(at), end); data - at >= count) {
      // A piece lying wholly inside the hole ends any running string as if a zero byte followed
      // it.
      if (!scanner.zeros_follow()) {
        listing.error = strings_error::too_many;
        break;
      }
      // The step is even and at least 2, so the UTF-16 passes stay on their parity: at 1000 with
      // data at 70001 the step is 69000, to 70000.
      at += std::max<std::uint64_t>((data - at) & ~std::uint64_t{1}, 2);
      progress_step(std::min(at, end));
      continue;
    }
    // A short read ends the pass with the read error.
    if (read_at(at, buffer.data(), count) != count) {
      listing.error = strings_error::read_error;
      break;
    }
    if (!scanner.scan_piece(std::span(buffer.data(), count), at)) {
      listing.error = strings_error::too_many;
      break;
    }
    at += count;
    progress_step(at);
    // Esc is not checked after the last piece of the range.
    if (++pieces % pieces_between_key_checks == 0 && at < end && escape_pressed()) {
      listing.error = strings_error::aborted;
      break;
    }
  }
  // After an error finish is skipped, so a string still running where the pass stopped is not
  // stored.
  if (listing.error == strings_error::none && !scanner.finish()) listing.error = strings_error::too_many;
  progress_end();
  close_window();
}

// One pass of one kind over the range from `start`. With UTF-8 chosen, the single-byte pass
// reads UTF-8 characters.
void scan_pass(int kind, std::uint64_t start, std::uint64_t end, std::vector<std::uint8_t>& buffer) {
  // An error from an earlier pass skips the remaining passes, and an empty range scans nothing.
  if (listing.error != strings_error::none || start >= end) return;
  const CodePageRecord& record = current_file().code_page;
  const std::array<bool, 256> members = members_of(kind == string_kind::ansi ? 0 : 1);
  // The UTF-8 scanner serves only the single-byte pass; the UTF-16 passes always use
  // StringScanner.
  if (kind == string_kind::ansi && listing.utf8) {
    Utf8StringScanner scanner(listing.store, listing.min_length, members);
    read_pass(scanner, kind, start, end, buffer);
    return;
  }
  // Only the single-byte pass translates bytes through the selected table's display column; the
  // UTF-16 passes convert units to the record's code page.
  const TranslationTable* table = kind == string_kind::ansi ? selected_table(record) : nullptr;
  StringScanner scanner(listing.store, kind, listing.min_length, members, table != nullptr ? &table->display : nullptr,
                        static_cast<std::uint32_t>(record.code_page));
  read_pass(scanner, kind, start, end, buffer);
}

Range scan_range() {
  const FileState& state = current_file();
  // Only block_state 2 scans the marked block; any other state scans the whole file.
  listing.in_block = state.block_state == 2;
  if (!listing.in_block) return {0, file_context.file_size};
  // The block's last offset is clamped to the file's last offset and its first to at most that, so
  // start never passes end: first 10 and last 19 give 10 to 20.
  const std::uint64_t last = std::min(block_last(), file_context.last_offset);
  return {std::min(block_first(), last), last + 1};
}

// With UTF-8 chosen the rows are UTF-8 text: the single-byte strings as they are, the
// UTF-16 strings (console characters) converted.
const char* utf8_string_text(const FoundString& found, const char* offset) {
  // The static row means the returned pointer is valid only until the next call.
  static std::string row;
  row = offset != nullptr ? std::string(offset) + ' ' : std::string();
  row += found.kind == string_kind::ansi ? std::string(found.text_view()) : cp866_to_utf8(found.text_view());
  return row.c_str();
}

const char* string_text(int index, void*) {
  const FoundString& found = listing.store[listing.shown[static_cast<std::size_t>(index)]];
  // Files of 4 GiB or more give every row the 64-bit width; smaller files let each value choose
  // its width.
  const unsigned width = listing.big_file ? offset_flags::width_64 : offset_flags::width_by_value;
  const char* offset = listing.show_offsets ? offset_text(found.offset, ' ', width) : nullptr;
  if (listing.utf8) return utf8_string_text(found, offset);
  if (offset == nullptr) return format_text("%.*s", static_cast<int>(found.text_size), found.text);
  return format_text("%s %.*s", offset, static_cast<int>(found.text_size), found.text);
}

std::uint8_t string_colour(int index, void*) {
  // The selected row takes the selection colour whatever its kind.
  if (index == listing.selection) return palette_colour(palette_index::list_selected);
  const int kind = listing.store[listing.shown[static_cast<std::size_t>(index)]].kind;
  // Shades 0, 1 and 2 mark single-byte, even UTF-16 and odd UTF-16 strings.
  const int shade = kind == string_kind::ansi ? 0 : kind == string_kind::utf16_even ? 1 : 2;
  return palette_colour(palette_index::strings_first + shade);
}

std::uint64_t selected_offset() {
  // An empty list gives 0, so a refilter then selects from the start.
  if (listing.shown.empty()) return 0;
  return listing.store[listing.shown[static_cast<std::size_t>(listing.selection)]].offset;
}

int next_kind_mask(int mask) {
  constexpr std::array<int, 5> cycle = {7, 1, 2, 4, 6};
  const auto* at = std::ranges::find(cycle, mask);
  // The cycle runs 7, 1, 2, 4, 6 and back to 7; a mask not in the cycle restarts at 7.
  return at == cycle.end() || at + 1 == cycle.end() ? cycle[0] : *(at + 1);
}

// Runs one showing of the window; returns the key that changes what is shown, or Esc.
std::uint16_t show_strings() {
  // Example: 12 shown, mask 5, minimum 4 and a block scan give " 12 [A-1 minlen=4 inBlock] ".
  const std::string footer =
      format_text(" %u [%c%c%c minlen=%u%s] ", static_cast<unsigned>(listing.shown.size()),
                  (listing.kind_mask & 1) != 0 ? 'A' : '-', (listing.kind_mask & 2) != 0 ? '0' : '-',
                  (listing.kind_mask & 4) != 0 ? '1' : '-', static_cast<unsigned>(listing.min_length),
                  listing.in_block ? " inBlock" : "");
  const std::string& title = listing.pattern;
  ListRecord list;
  list_initialise(list, title, 0);
  list_set_range(list, 0, listing.selection, static_cast<int>(listing.shown.size()), list_height());
  list_normalize(list);
  list_center_on(listing.selection, list);
  list.row_width = list.width;
  list.system_text = listing.utf8;
  open_window(list.rows, list.width, {title, 'C', listing.utf8}, {footer, 'C'}, {}, 'L',
              palette_colour(palette_index::list_frame), 0);
  std::uint16_t key = 0;
  for (;;) {
    // Stored before drawing because string_colour compares rows with listing.selection, and again
    // after the key so selected_offset sees the row the user left on.
    listing.selection = list.selection;
    draw_list_rows(list, false, nullptr, string_text, string_colour);
    key = read_list_key(&strings_bar, list);
    listing.selection = list.selection;
    if (key == key::f1) {
      show_help("Strings");
    } else if (key == key::f2) {
      listing.show_offsets = !listing.show_offsets;
    } else if ((key == '+' && listing.min_length >= max_string_length) ||
               (key == '-' && listing.min_length <= min_string_length)) {
      error_beep();
    } else if (key == key::esc || key == '*' || key == key::f6 || key == '+' || key == '-' || key == key::f4 ||
               key == key::f9) {
      // These keys close the window for apply_key; F2 is handled in place because only the row
      // text changes.
      break;
    }
  }
  close_window();
  return key;
}

// Acts on a key that changes what is shown; false for Esc.
bool apply_key(std::uint16_t key) {
  // The offset is read before any change, so the rebuilt list selects the first string at or after
  // the one selected.
  const std::uint64_t offset = selected_offset();
  switch (key) {
    case '*':
    case key::f6:
      listing.kind_mask = next_kind_mask(listing.kind_mask);
      break;
    case '+':
      ++listing.min_length;
      break;
    case '-':
      --listing.min_length;
      break;
    case key::f4:
      // scan_strings filters by itself, so this return skips a second filtering.
      scan_strings(offset);
      return true;
    case key::f9: {
      std::string pattern = listing.pattern;
      // The pattern changes only when the dialog returns nonzero; otherwise the old filter stays.
      if (filter_input(pattern, static_cast<int>(max_filter_length), -1, listing.utf8) != 0) listing.pattern = pattern;
      break;
    }
    default:
      return false;
  }
  filter_strings(offset);
  return true;
}

// With UTF-8 chosen the filter is UTF-8 text and matches by characters in any case; the
// UTF-16 strings (console characters) are matched as the UTF-8 text they show.
bool passes_filter(const FoundString& found) {
  // Without UTF-8 the filter matches the bytes as they are.
  if (!listing.utf8) return match_pattern(found.text_view(), listing.pattern, true) == pattern_matches;
  if (found.kind == string_kind::ansi) return match_utf8_pattern(found.text_view(), listing.pattern, true) == pattern_matches;
  return match_utf8_pattern(cp866_to_utf8(found.text_view()), listing.pattern, true) == pattern_matches;
}

}  // namespace

void scan_strings(std::uint64_t offset) {
  listing.store.clear();
  listing.all.clear();
  listing.shown.clear();
  listing.error = strings_error::none;
  // The offset width is decided anew for each scan.
  listing.big_file = file_context.file_size >= four_gib;
  // std::exchange stores the new flag and returns the previous one for the comparison below.
  const bool was_utf8 = std::exchange(listing.utf8, is_utf8(current_file().code_page));
  // The filter is kept across files: it is written anew in the text of this scan.
  if (listing.utf8 != was_utf8) listing.pattern = listing.utf8 ? cp866_to_utf8(listing.pattern) : utf8_to_cp866(listing.pattern);
  const Range range = scan_range();
  std::vector<std::uint8_t> buffer(scan_piece_size);
  scan_pass(string_kind::ansi, range.start, range.end, buffer);
  // Example: start 5 gives the even pass from 4 and the odd pass from 5; start 6 gives 6 and 7.
  scan_pass(string_kind::utf16_even, range.start & ~std::uint64_t{1}, range.end, buffer);
  scan_pass(string_kind::utf16_odd, range.start | 1, range.end, buffer);
  // The passes append in kind order, so offsets are sorted here.
  listing.all = listing.store.in_offset_order();
  listing.scanned = true;
  // The strings found before the error are kept and still listed after the message.
  if (listing.error != strings_error::none)
    show_message("%s", std::string(error_messages[static_cast<std::size_t>(listing.error)]).c_str());
  filter_strings(offset);
}

void filter_strings(std::uint64_t offset) {
  listing.shown.clear();
  for (const std::uint32_t index : listing.all) {
    const FoundString& found = listing.store[index];
    // Kinds are single bits, so the mask test picks kinds: mask 6 keeps only the UTF-16 strings.
    if (found.length < listing.min_length || (found.kind & listing.kind_mask) == 0) continue;
    if (!passes_filter(found)) continue;
    listing.shown.push_back(index);
  }
  // `shown` keeps the offset order of `all`, so partition_point can search it: offsets 10, 40 and
  // 90 with offset 50 give index 2.
  const auto first = std::ranges::partition_point(
      listing.shown, [offset](std::uint32_t index) { return strings_listing_state.store[index].offset < offset; });
  const auto at = static_cast<int>(first - listing.shown.begin());
  // A position past the end clamps to the last row, so offset 100 above gives 2; an empty list
  // gives 0.
  listing.selection = std::min(at, std::max(static_cast<int>(listing.shown.size()) - 1, 0));
}

void strings_listing() {
  // A min_length of 0 means unset: the setting is taken, but never below min_string_length.
  if (listing.min_length == 0) listing.min_length = std::max<int>(settings.minimum_text_length, min_string_length);
  if (!listing.scanned) {
    // The first scan since opening shows all three kinds.
    listing.kind_mask = 7;
    scan_strings(0);
  }
  // apply_key returns false only for Esc, which ends the listing.
  while (apply_key(show_strings())) {
  }
}

void drop_strings() {
  listing.store.clear();
  listing.all = {};
  listing.shown = {};
  listing.scanned = false;
  listing.selection = 0;
}

void reset_strings_listing() {
  drop_strings();
  listing.pattern = "*";
  listing.min_length = 0;
  listing.kind_mask = 7;
  listing.show_offsets = is_on(settings.strings_offsets);
  listing.in_block = false;
  listing.utf8 = false;
  listing.error = strings_error::none;
}

}  // namespace vorn
