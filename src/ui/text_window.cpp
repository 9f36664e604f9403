/*
 * Collects lines for a dialog window: printf-style text is formatted into a 252-byte buffer,
 * turned into cells from CP866 and stored by a Collector that cuts each line to the window width.
 * Two-column output fills two more collectors, which text_window_show merges side by side into the
 * main one before opening the window. A run is text_window_start or text_window_start_columns,
 * then adds, then text_window_show, which empties the main collector again.
 */
#include "ui/text_window.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "records/settings.h"
#include "platform/unicode_text.h"
#include "ui/windows.h"

namespace vorn {
namespace {

constexpr std::size_t line_buffer_size = 252;

struct Collector {
  int max_lines = 0;
  int width = 0;
  std::vector<CellText> lines;
  int overflow = 0;

  void start(int maximum, int line_width) {
    max_lines = maximum;
    width = line_width;
    lines.clear();
    overflow = 0;
  }
  int add(CellText line) {
    const auto cut = [this](CellText text) {
      text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(width, 0))));
      // Half of a double-width character is no character.
      if (!text.empty() && character_cells(text.back()) == 2) text.back() = U' ';
      return text;
    };
    // Once the maximum is reached, each further add rewrites the last stored line as "...and more
    // (N)...", N counting those adds; with a maximum of 0 nothing is stored.
    if (static_cast<int>(lines.size()) < max_lines) {
      lines.push_back(cut(std::move(line)));
    } else if (!lines.empty()) {
      std::array<char, line_buffer_size> text{};
      std::snprintf(text.data(), text.size(), "...and more (%d)...", ++overflow);
      lines.back() = cut(cp866_cells(text.data()));
    }
    return static_cast<int>(lines.size());
  }
};

Collector main_collector;
std::array<Collector, 2> column_collectors;
bool columns_in_use = false;

Collector& column(TextColumn which) { return column_collectors[which == TextColumn::left ? 0 : 1]; }

int add_formatted(Collector& collector, const char* format, va_list args) {
  std::array<char, line_buffer_size> text{};
  std::vsnprintf(text.data(), text.size(), format, args);
  return collector.add(cp866_cells(text.data()));
}

void merge_columns() {
  const Collector& left = column(TextColumn::left);
  const Collector& right = column(TextColumn::right);
  const std::size_t count = std::max(left.lines.size(), right.lines.size());
  // The three cells of the separator match the + 3 of the merged width set by
  // text_window_start_columns.
  const CellText separator = cp866_cells(" \263 ");
  for (std::size_t i = 0; i < count; ++i) {
    CellText line = i < left.lines.size() ? left.lines[i] : CellText{};
    // Left lines are padded to the column width so the separators line up; a missing left line
    // becomes blanks.
    line.resize(static_cast<std::size_t>(std::max(left.width, 0)), U' ');
    line += separator;
    if (i < right.lines.size()) line += right.lines[i];
    main_collector.add(std::move(line));
  }
  // Resetting the column collectors and the flag keeps a second show from merging again.
  for (Collector& collector : column_collectors) collector.start(0, 0);
  columns_in_use = false;
}

}  // namespace

void text_window_start(int max_lines, int width) {
  main_collector.start(max_lines, width);
  columns_in_use = false;
}

void text_window_start_columns(int max_lines, int column_width) {
  for (Collector& collector : column_collectors) collector.start(max_lines, column_width);
  // Lines added with text_window_add after this go straight to the main collector and so come
  // before every merged column line.
  main_collector.start(max_lines, 2 * column_width + 3);
  columns_in_use = true;
}

int text_window_add(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = add_formatted(main_collector, format, args);
  va_end(args);
  return count;
}

int text_window_add_cells(CellText line) { return main_collector.add(std::move(line)); }

int text_window_add_to(TextColumn which, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = add_formatted(column(which), format, args);
  va_end(args);
  return count;
}

void text_window_add_flags(TextColumn which, int value_width, std::uint32_t value,
                           std::uint32_t highest_mask, std::string_view names) {
  // Walks the names in step with the bits, one name per bit from highest_mask down; running out of
  // names or the 0x01 name ends the walk. Example: value 5, highest_mask 4, names "A", "B", "C",
  // width 1 give "04:A" and "01:C".
  for (std::uint32_t mask = highest_mask; mask != 0 && !names.empty(); mask >>= 1) {
    const std::size_t end = std::min(names.find('\0'), names.size());
    const std::string name(names.substr(0, end));
    if (name == "\x01") return;
    names.remove_prefix(std::min(end + 1, names.size()));
    if ((value & mask) == 0 || name.empty()) continue;
    if (value_width == 1) text_window_add_to(which, "%.2X:%s", mask, name.c_str());
    else if (value_width == 2) text_window_add_to(which, "%.4X:%s", mask, name.c_str());
    else text_window_add_to(which, "%.8lX:%s", static_cast<unsigned long>(mask), name.c_str());
  }
}

bool text_window_show(std::string_view title, std::string_view footer, int shift) {
  if (columns_in_use) merge_columns();
  // With nothing collected no window opens and false is returned, so the caller has nothing to
  // close.
  const bool opened = !main_collector.lines.empty();
  if (opened) {
    const std::span<const CellText> lines = main_collector.lines;
    open_cell_window(static_cast<int>(lines.size()), main_collector.width, {title, 'C'}, {footer, 'C'}, lines,
                     'L', palette_colour(palette_index::dialog_window), shift);
  }
  main_collector.start(0, 0);
  return opened;
}

void text_window_show_and_wait(std::string_view title) {
  if (!text_window_show(title, {}, 0)) return;
  read_key(no_bar);
  close_window();
}

}  // namespace vorn
