/*
 * Turns scanned directory entries into the browser's list. browser_entry gives each entry its name
 * in CP866 and a byte-folded copy of that name for comparing. listed_entries drops hidden entries
 * and files the filter refuses, then stable-sorts pointers with compare_browser_entries, which
 * puts ".." first, then directories, then files, before it applies the chosen order.
 * browser_row_text lays out the fixed columns of one row. The pointers it returns point into the
 * scanned vector, so they are good only while that vector is left unchanged.
 */
#include "browser/browser_listing.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "matching/case_folding.h"
#include "matching/string_pattern.h"
#include "platform/name_bytes.h"
#include "ui/size_text.h"
#include "ui/status_line.h"

namespace vorn {
namespace {

// Written after the name column when the name is longer than the column; `bar` is written there
// otherwise, and between the other columns.
constexpr char cut_mark = 0x10;
constexpr char bar = static_cast<char>(0xB3);

bool is_directory(const BrowserEntry& e) { return (e.entry.attributes & attribute::directory) != 0; }

bool is_parent(const BrowserEntry& e) { return is_directory(e) && e.entry.name == ".."; }

// ".." 3, other directories 2, files 1.
int entry_class(const BrowserEntry& e) {
  // compare_browser_entries subtracts a's class from b's, so the higher class sorts first.
  if (!is_directory(e)) return 1;
  return is_parent(e) ? 3 : 2;
}

// Folded names compare as unsigned bytes.
int compare_folded(std::string_view a, std::string_view b) {
  // Reduced to -1, 0 or +1 so that multiplying by the direction keeps the same meaning.
  const int order = a.compare(b);
  return static_cast<int>(order > 0) - static_cast<int>(order < 0);
}

std::string_view extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // Keeps the dot: "a.tar.gz" gives ".gz". A name without a dot gives an empty view, which sorts
  // before any extension.
  return dot == std::string_view::npos ? name.substr(name.size()) : name.substr(dot);
}

template <typename T>
int three_way(T a, T b) {
  return static_cast<int>(a > b) - static_cast<int>(a < b);
}

int compare_in_class(const BrowserEntry& a, const BrowserEntry& b, int order) {
  switch (order) {
    case sort_order::name:
      return compare_folded(a.folded, b.folded);
    case sort_order::extension:
      return compare_folded(extension_of(a.folded), extension_of(b.folded));
    case sort_order::time:  // the later one first
      // Date in the high 16 bits and time in the low, so a single compare orders by date and then
      // by time within a day.
      return -three_way((std::uint32_t{a.entry.date} << 16) | a.entry.time,
                        (std::uint32_t{b.entry.date} << 16) | b.entry.time);
    case sort_order::size:
      return three_way(a.entry.size, b.entry.size);
    default:
      return 0;
  }
}

bool hidden_or_system(const BrowserEntry& e) {
  return (e.entry.attributes & (attribute::hidden | attribute::system)) != 0;
}

std::string size_column(const BrowserEntry& e, bool size_in_units) {
  if (is_directory(e)) return is_parent(e) ? ">UP---DIR<" : ">SUB--DIR<";
  // Sizes of four_gib and up always go through size_text, even with units off.
  if (size_in_units || e.entry.size >= four_gib) return size_text(e.entry.size);
  return std::to_string(e.entry.size);
}

std::string attribute_column(std::uint8_t attributes) {
  // Fixed positions r, a, s, h, with '.' where the attribute is not set.
  std::string text = "....";
  if ((attributes & attribute::read_only) != 0) text[0] = 'r';
  if ((attributes & attribute::archive) != 0) text[1] = 'a';
  if ((attributes & attribute::system) != 0) text[2] = 's';
  if ((attributes & attribute::hidden) != 0) text[3] = 'h';
  return text;
}

}  // namespace

BrowserEntry parent_entry() {
  DirectoryEntry entry;
  entry.name = "..";
  entry.attributes = attribute::directory;
  // Goes through browser_entry so that its shown and folded names are filled in like those of any
  // scanned entry.
  return browser_entry(std::move(entry));
}

BrowserEntry browser_entry(DirectoryEntry entry) {
  std::string shown = name_as_cp866(entry.name);
  std::string folded = shown;
  for (char& c : folded) c = static_cast<char>(fold_byte(c));
  return BrowserEntry{std::move(entry), std::move(shown), std::move(folded)};
}

int compare_browser_entries(const BrowserEntry& a, const BrowserEntry& b, int order, int direction) {
  const int by_class = entry_class(b) - entry_class(a);
  if (by_class != 0) return by_class;  // times the direction twice: never reversed
  // Only entries of the same class reach this point, so the direction flips their order and
  // nothing else.
  return compare_in_class(a, b, order) * direction;
}

std::vector<const BrowserEntry*> listed_entries(const std::vector<BrowserEntry>& scanned, bool show_hidden,
                                                std::string_view filter, int order, int direction) {
  std::vector<const BrowserEntry*> listed;
  listed.reserve(scanned.size());
  for (const BrowserEntry& e : scanned) {
    // Names that start with "." are hidden here, directories too; ".." always shows.
    if (!show_hidden && hidden_or_system(e) && !is_parent(e)) continue;
    // The filter applies only to files; directories always pass it.
    if (!is_directory(e) && !filter.empty() && match_pattern(e.shown, filter, true) != pattern_matches) continue;
    listed.push_back(&e);
  }
  if (order != sort_order::unsorted) {
    // The stable sort keeps the scan order among equal keys, such as files of the same size.
    std::ranges::stable_sort(listed, [order, direction](const BrowserEntry* a, const BrowserEntry* b) {
      return compare_browser_entries(*a, *b, order, direction) < 0;
    });
  }
  return listed;
}

std::string browser_row_text(const BrowserEntry& e, int name_width, bool size_in_units) {
  const bool parent = is_parent(e);
  std::array<char, 64> date{};
  std::array<char, 64> time{};
  std::string attributes = "Attr";
  if (parent) {
    // The ".." row shows placeholders and the "Attr" heading instead of values.
    std::snprintf(date.data(), date.size(), "---Date---");
    std::snprintf(time.data(), time.size(), "--Time--");
  } else {
    const unsigned d = e.entry.date;
    const unsigned t = e.entry.time;
    // Packed date: day in bits 0–4, month in bits 5–8, and years since 1980 in bits 9 and up.
    std::snprintf(date.data(), date.size(), "%02u-%02u-%04u", d & 31, (d >> 5) & 15, 1980 + (d >> 9));
    // Hours in bits 11–15, minutes in bits 5–10, and seconds halved in bits 0–4, so only even
    // seconds can be shown.
    std::snprintf(time.data(), time.size(), "%02u:%02u:%02u", t >> 11, (t >> 5) & 63, (t & 31) * 2);
    attributes = attribute_column(e.entry.attributes);
  }
  const auto width = static_cast<std::size_t>(name_width);
  // Cut to the width and padded with blanks. Width is counted in bytes, one per CP866 character.
  std::string row = e.shown.substr(0, width);
  row.resize(width, ' ');
  row += e.shown.size() > width ? cut_mark : bar;
  const std::string size = size_column(e, size_in_units);
  // Right-aligned in 10 columns. The row totals name_width + 36: mark 1, size 10, bar 1,
  // attributes 4, bar 1, date 10, bar 1, time 8.
  row += std::string(size.size() < 10 ? 10 - size.size() : 0, ' ') + size;
  row += bar + attributes + bar;
  row += std::string(date.data()) + bar + time.data();
  return row;
}

}  // namespace vorn
