#include "views/text_rows.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "console/screen.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "platform/unicode_text.h"
#include "views/display_translation.h"
#include "views/text_line_feeds.h"
#include "views/text_row_starts.h"
#include "views/text_scan.h"
#include "views/utf8_rows.h"

namespace vorn {
namespace {

// The most bytes a column takes: a UTF-8 character of 4 bytes, else one unit.
int bytes_per_column() { return utf8_mode() ? static_cast<int>(longest_utf8_sequence) : 1; }

// Where a backward walk ended: the row start, and whether the column limit stopped it before a
// line feed or the start of the window came into reach.
struct RowWalk {
  std::uint64_t start;
  bool limit_reached;
};

// Steps back over units one at a time, each read through the scan's checks.
struct UnitStepBack {
  const TextScan& scan;

  int columns(std::uint64_t at) const { return scan.columns_looking_back(at); }
  std::uint64_t before(std::uint64_t at) const { return scan.unit_before(at); }

  // In a plain stretch every unit takes one column: the steps are counted, not taken.
  void skip_plain(std::uint64_t& at, int& columns, int limit, std::uint64_t plain) const {
    if (at < plain || columns >= limit) return;
    const std::uint64_t steps = std::min(static_cast<std::uint64_t>(limit - columns), (at - plain) / scan.unit + 1);
    at -= steps * scan.unit;
    columns += static_cast<int>(steps);
  }
};

// A character read backwards straight from the window: its length in bytes (0 when the quick
// look cannot read it) and its columns, looking back.
struct CharacterBefore {
  int length = 0;
  int columns = 0;
};

// The character that ends just before `end`, which has 4 bytes before it in the window: an
// ASCII byte, else a well-formed character whose lead byte lies 1-3 bytes further back.
[[gnu::always_inline]] inline CharacterBefore character_before(const std::uint8_t* end, bool tabs) {
  const std::uint8_t last = end[-1];
  if (last < 0x80) return {1, tabs && last == tab_code ? tab_columns_looking_back : 1};
  if (!is_utf8_continuation(last)) return {};
  int length = 2;
  while (length <= static_cast<int>(longest_utf8_sequence) && is_utf8_continuation(end[-length])) ++length;
  if (length > static_cast<int>(longest_utf8_sequence)) return {};
  const Utf8Decoded read = decode_utf8(std::span(end - length, static_cast<std::size_t>(length)));
  if (!read.valid() || read.length != length) return {};
  const int own = read.code < basic_plane_size ? own_cells_in_basic_plane[read.code] : 0;
  return {length, own != 0 ? own : look_of(read.code).cells};
}

// Steps back over UTF-8 characters straight from the window. A well-formed character before
// `at` is found by its lead byte 1-3 bytes back and read once, for both its start and its
// columns, which the walk asks for next. Anything else is stepped over as the scan does.
struct Utf8StepBack {
  const TextScan& scan;
  std::uint64_t known = no_offset;  // the start the last step found, and its columns
  int known_columns = 0;

  int columns(std::uint64_t at) const { return at == known ? known_columns : scan.columns_looking_back(at); }

  std::uint64_t before(std::uint64_t at) {
    if (at - 1 < scan.characters.end && at - scan.window_start >= longest_utf8_sequence) {
      const CharacterBefore character = character_before(scan.window + (at - scan.window_start), scan.tabs);
      if (character.length != 0) return found(at - static_cast<std::uint64_t>(character.length), character.columns);
    }
    const std::uint64_t start = scan.unit_before(at);
    return found(start, scan.columns_looking_back(start));
  }

  // Steps back through a plain stretch while the columns stay under `limit`, with no check but
  // the quick look at each character; a character it cannot read is left for the checked step.
  void skip_plain(std::uint64_t& at, int& columns, int limit, std::uint64_t plain) {
    if (at < plain || at != known) return;
    const std::uint8_t* const low = scan.window + (plain - scan.window_start);
    const std::uint8_t* end = scan.window + (at - scan.window_start);
    int total = columns;
    int last_columns = known_columns;
    while (end >= low && total < limit) {
      const CharacterBefore character = character_before(end, scan.tabs);
      if (character.length == 0) break;
      total += last_columns;
      end -= character.length;
      last_columns = character.columns;
    }
    at = scan.window_start + static_cast<std::uint64_t>(end - scan.window);
    columns = total;
    found(at, last_columns);
  }

 private:
  std::uint64_t found(std::uint64_t start, int columns) {
    known = start;
    known_columns = columns;
    return start;
  }
};

// The lowest offset from which up to `from` no byte could be part of a line feed's first unit or
// of a tab to expand, looking back `reach` bytes at most and keeping 4 bytes inside the window:
// a walk back through that stretch meets nothing but the column limit. `from` itself when
// there is no such stretch.
std::uint64_t plain_stretch_start(const TextScan& scan, std::uint64_t from, std::uint64_t reach) {
  const std::uint64_t end = std::min(from, scan.characters.end);
  const std::uint64_t lowest = std::max(scan.window_start + longest_utf8_sequence, from - std::min(from, reach));
  if (end <= lowest || end != from) return from;
  std::uint64_t plain = lowest;
  const auto after_last = [&](std::uint8_t byte) {
    const std::uint8_t* first = scan.window + (plain - scan.window_start);
    const void* found = memrchr(first, byte, end - plain);
    if (found != nullptr) plain += static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) - first) + 1;
  };
  after_last(static_cast<std::uint8_t>(scan.line_feed.first & 0xFF));
  if (scan.tabs) after_last(static_cast<std::uint8_t>(tab_code));
  return plain;
}

// Walks back from `from` one unit at a time. A line feed stops the walk only when it ends at or
// before `from`: a walk that starts on a line feed belongs to the row that the line feed ends.
// Through the plain stretch before `from` the step skips on by itself: only the column limit
// can stop it there.
template <typename StepBack>
RowWalk walk_back(const TextScan& scan, std::uint64_t from, int limit, StepBack step) {
  if (from == 0 || scan.line_feed_ends_before(from)) return {from, false};
  const auto reach = static_cast<std::uint64_t>(std::max(limit, 0) + 1) * static_cast<std::uint64_t>(bytes_per_column()) * scan.unit;
  const std::uint64_t plain = plain_stretch_start(scan, from, reach);
  std::uint64_t at = from;
  int columns = 0;
  for (;;) {
    if (at + scan.line_feed_bytes <= from && scan.line_feed_at(at)) return {at + scan.line_feed_bytes, false};
    if (columns >= limit) {
      // Stopped on the second half of a CR/LF: the row starts after it.
      if (scan.line_feed.length == 2 && at >= scan.unit && scan.line_feed_at(at - scan.unit)) {
        return {at + scan.unit, false};
      }
      return {at, true};
    }
    if (at < scan.window_start + scan.unit) return {at, false};
    columns += step.columns(at);
    at = step.before(at);
    step.skip_plain(at, columns, limit, plain);
  }
}

RowWalk walk_to_row_start(std::uint64_t from, int limit) {
  ensure_visible(from, static_cast<std::uint32_t>(text_line_length() * bytes_per_column() + 2));
  const TextScan scan;
  if (scan.utf8) return walk_back(scan, from, limit, Utf8StepBack{scan});
  return walk_back(scan, from, limit, UnitStepBack{scan});
}

// Whether an expanded tab lies in [from, end): only then do rows hold fewer units than columns.
bool expanded_tab_within(const TextScan& scan, std::uint64_t from, std::uint64_t end) {
  if (!scan.tabs) return false;
  if (scan.unit == 1) return std::memchr(scan.window + (from - scan.window_start), tab_code, end - from) != nullptr;
  for (std::uint64_t at = from; at < end; at += scan.unit) {
    if (scan.unit_at(at) == tab_code) return true;
  }
  return false;
}

// The units of a row before its line feed (`length` when there is none), read straight from
// `units`, which holds the row and one unit after it. The line feed's first byte is searched for
// with memchr in both unit sizes: a UTF-16 hit counts only at a unit's first byte.
std::uint64_t units_before_line_feed(const TextScan& scan, const std::uint8_t* units, std::uint64_t length) {
  const LineFeedKind& line_feed = scan.line_feed;
  const std::uint64_t unit = scan.unit;
  const auto unit_at = [unit](const std::uint8_t* at) {
    return unit == 1 ? std::uint16_t{*at} : static_cast<std::uint16_t>(at[0] | at[1] << 8);
  };
  const std::uint8_t* end = units + length * unit;
  const auto first_byte = static_cast<std::uint8_t>(line_feed.first & 0xFF);
  for (const std::uint8_t* at = units; at < end; ++at) {
    at = static_cast<const std::uint8_t*>(std::memchr(at, first_byte, static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    if (static_cast<std::uint64_t>(at - units) % unit != 0 || unit_at(at) != line_feed.first) continue;
    if (line_feed.length == 1 || unit_at(at + unit) == line_feed.last) return static_cast<std::uint64_t>(at - units) / unit;
  }
  return length;
}

// Writes the screen characters of `count` units into `chars`, the display table read through
// local pointers so that the loop keeps them in registers.
void show_units(const TextScan& scan, const std::uint8_t* units, std::uint64_t count, std::uint8_t* chars) {
  if (scan.unit == 1) {
    const std::uint8_t* shown = scan.shown_bytes;
    for (std::uint64_t i = 0; i < count; ++i) chars[i] = shown[units[i]];
    return;
  }
  const std::uint8_t* shown = scan.shown_units;
  for (std::uint64_t i = 0; i < count; ++i) chars[i] = shown[static_cast<std::uint16_t>(units[2 * i] | units[2 * i + 1] << 8)];
}

// Lays out a row that lies in the window with the unit after it and has no tab to expand,
// straight from the window's bytes: the common case, without the checks the general walk makes
// for every unit. Nothing when the general walk has to lay the row out.
std::optional<std::uint64_t> lay_out_plain_row(const TextScan& scan, std::uint64_t offset, TextRow* row) {
  const auto length = static_cast<std::uint64_t>(text_line_length());
  if (offset < scan.window_start || offset + (length + 1) * scan.unit > scan.window_end) return std::nullopt;
  const std::uint8_t* units = scan.window + (offset - scan.window_start);
  const std::uint64_t shown = units_before_line_feed(scan, units, length);
  if (expanded_tab_within(scan, offset, offset + shown * scan.unit)) return std::nullopt;
  if (row != nullptr) {
    show_units(scan, units, shown, row->chars.data());
    std::fill(row->chars.begin() + static_cast<std::ptrdiff_t>(shown), row->chars.end(), ' ');
    row->attrs.fill(scan.text_colour);
    // The units that start inside the last match show in the cursor colour.
    const std::uint64_t end = offset + shown * scan.unit;
    const std::uint64_t from = std::max(offset, scan.match_offset);
    if (scan.match_offset != no_offset && from < end && from - scan.match_offset < scan.match_length) {
      const std::uint64_t to = std::min(end, scan.match_offset + scan.match_length);
      const auto column_of = [&](std::uint64_t at) { return static_cast<std::ptrdiff_t>((at - offset + scan.unit - 1) / scan.unit); };
      std::fill(row->attrs.begin() + column_of(from), row->attrs.begin() + column_of(to), scan.match_colour);
    }
  }
  const std::uint64_t end = offset + shown * scan.unit;
  if (shown < length) return end + scan.line_feed_bytes;
  // A line feed right after a full row ends that row: an exactly full line takes no empty row.
  return scan.line_feed_at(end) ? end + scan.line_feed_bytes : end;
}

// Lays one row out from `offset` into `row` (nothing is drawn without one) and returns where
// the next row starts.
std::uint64_t lay_out_row(const TextScan& scan, std::uint64_t offset, TextRow* row) {
  if (offset >= scan.size) return offset;
  if (scan.utf8) return lay_out_utf8_row(scan, offset, row);
  if (const std::optional<std::uint64_t> next = lay_out_plain_row(scan, offset, row)) return *next;
  if (row != nullptr) row->clear();
  const int length = text_line_length();
  int column = 0;
  while (column < length && !scan.line_feed_at(offset)) {
    if (scan.tabs && scan.unit_at(offset) == tab_code) {
      const int next = std::min((column / tab_stop + 1) * tab_stop, length);
      if (row != nullptr) std::fill(row->attrs.begin() + column, row->attrs.begin() + next, scan.colour_at(offset));
      column = next;
    } else {
      if (row != nullptr) {
        row->chars[static_cast<std::size_t>(column)] = scan.character_at(offset);
        row->attrs[static_cast<std::size_t>(column)] = scan.colour_at(offset);
      }
      ++column;
    }
    offset += scan.unit;
    if (offset >= scan.size) return offset;
  }
  // A line feed right after a full row ends that row: an exactly full line takes no empty row.
  return scan.line_feed_at(offset) ? offset + scan.line_feed_bytes : offset;
}

// How far back a row step looks for the start of a line, in lines' worth of units: within it
// the rows of a long line are laid out from the line's start, exactly as the page builds them.
constexpr int line_start_reach = 16;
// The same reach in bytes for UTF-8, whose rows are laid out once and then remembered: a line
// of some 20,000 characters, well inside the buffer window on either side of the row.
constexpr std::uint64_t utf8_line_start_reach = 64 * 1024;

// How far back, in units, a row step looks for the start of the line it is in.
std::uint64_t line_start_reach_in_units() {
  if (utf8_mode()) return utf8_line_start_reach;
  return static_cast<std::uint64_t>(line_start_reach) * static_cast<std::uint64_t>(text_line_length());
}

// The start of the line that holds the unit before `end`, when it lies within `reach` units and
// inside the window. Bytes are searched for the line feed's last code a block at a time.
std::optional<std::uint64_t> line_start_before(const TextScan& scan, std::uint64_t end, std::uint64_t reach) {
  const std::uint64_t lowest = std::max(scan.window_start, end - std::min(end, reach * scan.unit));
  // In UTF-8 the stretch found to hold no line start by an earlier look is not read again.
  std::uint64_t at = scan.utf8 ? std::max(lowest, line_free_from(end)) : end;
  for (;;) {
    if (at == 0 || scan.line_feed_ends_before(at)) return at;
    if (at < lowest + scan.unit) {
      if (scan.utf8) remember_line_free(lowest, end);
      return std::nullopt;
    }
    if (scan.unit == 1) {
      const std::uint8_t* from = scan.window + (lowest - scan.window_start);
      const auto* found = static_cast<const std::uint8_t*>(memrchr(from, scan.line_feed.last, at - 1 - lowest));
      at = found == nullptr ? lowest : lowest + static_cast<std::uint64_t>(found - from) + 1;
    } else {
      at -= scan.unit;
    }
  }
}

// The last row, laid out from the line start `line`, that starts before `end`. Without tabs
// every full row holds a line length of units, so the row is counted rather than laid out.
std::uint64_t last_row_before(const TextScan& scan, std::uint64_t line, std::uint64_t end) {
  if (end <= line) return line;
  if (!expanded_tab_within(scan, line, end)) {
    const std::uint64_t row_units = static_cast<std::uint64_t>(text_line_length());
    const std::uint64_t units = (end - line) / scan.unit;
    return line + (units - 1) / row_units * row_units * scan.unit;
  }
  std::uint64_t row = line;
  for (;;) {
    const std::uint64_t next = lay_out_row(scan, row, nullptr);
    if (next >= end || next <= row) return row;
    row = next;
  }
}

// last_row_before for UTF-8 rows, which are laid out in any case: each row start met is
// remembered, and `top` too when it is the start of the row after the last.
std::uint64_t last_utf8_row_before(const TextScan& scan, std::uint64_t line, std::uint64_t end, std::uint64_t top) {
  if (end <= line) return line;
  std::vector<std::uint64_t> starts{line};
  for (;;) {
    const std::uint64_t row = starts.back();
    const std::uint64_t next = lay_out_row(scan, row, nullptr);
    if (next == top) starts.push_back(top);
    if (next >= end || next <= row) {
      remember_row_starts(starts);
      return row;
    }
    starts.push_back(next);
  }
}

}  // namespace

void TextRow::clear() {
  chars.fill(' ');
  attrs.fill(palette_colour(palette_index::view_text));
}

void TextRow::clear_cells() {
  cells.fill(U' ');
  attrs.fill(palette_colour(palette_index::view_text));
}

int text_line_length() { return current_file().wrap != 0 ? std::min(view_width, max_line_length) : max_line_length; }

std::uint64_t text_unit_size() { return current_file().code_page.character_width == 2 ? 2 : 1; }

std::uint64_t build_row(std::uint64_t offset, TextRow& row) {
  if (!utf8_mode()) {
    // The row is cleared by its layout, past the end of the file as well.
    if (offset >= file_context.file_size) row.clear();
    return lay_out_row(TextScan{}, offset, &row);
  }
  // Rows of UTF-8 take up to 4 bytes a column: the window is moved on when it holds too few.
  if (offset + utf8_row_bytes + 2 > current_file().buffer_end && current_file().buffer_end < file_context.file_size) {
    ensure_visible(offset, static_cast<std::uint32_t>(utf8_row_bytes + 2));
  }
  row.clear_cells();
  return lay_out_row(TextScan{}, offset, &row);
}

std::uint64_t unit_after(std::uint64_t offset) {
  ensure_visible(offset, longest_utf8_sequence);
  const TextScan scan;
  return offset + (scan.utf8 ? scan.characters.step(offset) : scan.unit);
}

std::uint64_t unit_before(std::uint64_t offset) {
  ensure_visible(offset, longest_utf8_sequence);
  return TextScan{}.unit_before(offset);
}

bool line_starts_at(std::uint64_t offset) { return offset == 0 || TextScan{}.line_feed_ends_before(offset); }

std::uint64_t row_start(std::uint64_t offset, int limit) { return walk_to_row_start(offset, limit).start; }

std::uint64_t anchored_row_start(std::uint64_t offset) {
  const RowWalk walk = walk_to_row_start(offset, text_line_length());
  return walk.limit_reached ? offset : walk.start;
}

bool line_start_out_of_reach(std::uint64_t top) {
  const TextScan scan;
  const std::uint64_t reach = line_start_reach_in_units();
  const std::uint64_t bytes = reach * scan.unit;
  if (top < bytes || top - bytes < scan.window_start || top > scan.window_end) return false;
  return !line_start_before(scan, top, reach).has_value();
}

std::uint64_t row_up(std::uint64_t top) {
  if (const std::optional<std::uint64_t> known = known_row_before(top)) return *known;
  const bool utf8 = utf8_mode();
  const int length = text_line_length();
  const std::uint64_t reach = line_start_reach_in_units();
  ensure_visible(top, static_cast<std::uint32_t>(reach + 2));
  const TextScan scan;
  std::uint64_t end = top;
  if (scan.line_feed_ends_before(top)) {
    const std::uint64_t line_end = top - scan.line_feed_bytes;
    // An empty line is a row of its own.
    if (line_end <= scan.window_start || scan.line_feed_ends_before(line_end)) return row_start(line_end, length);
    end = line_end;
  }
  if (const auto line = line_start_before(scan, end, reach)) {
    return utf8 ? last_utf8_row_before(scan, *line, end, top) : last_row_before(scan, *line, end);
  }
  // The line starts too far back: its last row is the last line length's worth of units.
  if (end == top) return row_start(top, length);
  return row_start(scan.unit_before(end), length - 1);
}

}  // namespace vorn
