/*
 * Offers the little-endian 16-, 32- and 64-bit values at the cursor as places to go.
 * lines_at_cursor reads each value the file has room for and adds two menu lines per value to
 * MenuLines, Hex then Code. goto_value_menu shows the menu, finds the chosen value by halving the
 * line index, and goes there through goto_value. It picks the mode from whether the line is even
 * or odd.
 */
#include "nav/goto_value_menu.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "nav/goto_target.h"
#include "ui/list_window.h"
#include "ui/messages.h"

namespace vorn {
namespace {

constexpr int menu_width = 25;
constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;

// Builds the value from the last byte down, so bytes 34 12 give 0x1234; count must be at most 8.
std::uint64_t little_endian_at(std::uint64_t offset, std::uint32_t count) {
  std::array<std::uint8_t, 8> bytes{};
  read_at(offset, bytes.data(), count);
  std::uint64_t value = 0;
  for (std::uint32_t i = count; i > 0; --i) value = value << 8 | bytes[i - 1];
  return value;
}

// The menu's lines live here while the menu runs (the format ring turns over meanwhile).
struct MenuLines {
  std::array<std::array<char, 40>, 6> storage{};
  std::array<std::string_view, 6> texts{};
  std::array<std::uint64_t, 3> values{};
  int count = 0;

  void add(std::uint64_t value, const char* number_format, const char* number) {
    // Each value gets two lines, so values[count / 2] belongs to lines count and count + 1.
    values[static_cast<std::size_t>(count / 2)] = value;
    for (const char* view : {"Hex", "Code"}) {
      auto& line = storage[static_cast<std::size_t>(count)];
      // Number first, then view name; the different leading spaces line up the view names.
      const int length = std::snprintf(line.data(), line.size(), number_format, number, view);
      texts[static_cast<std::size_t>(count++)] = std::string_view(line.data(), static_cast<std::size_t>(length));
    }
  }
};

MenuLines lines_at_cursor() {
  const std::uint64_t cursor = current_file().cursor_offset;
  const std::uint64_t size = file_context.file_size;
  MenuLines lines;
  if (cursor + 2 <= size) {
    const std::uint64_t value = little_endian_at(cursor, 2);
    lines.add(value, "             %s \263 %s", format_text("%.4X", static_cast<unsigned>(value)));
  }
  if (cursor + 4 <= size) {
    const std::uint64_t value = little_endian_at(cursor, 4);
    lines.add(value, "         %s \263 %s", format_text("%.8X", static_cast<unsigned>(value)));
  }
  // The 64-bit value is offered only for files of at least 4 GiB.
  if (cursor + 8 <= size && size >= four_gib) {
    const std::uint64_t value = little_endian_at(cursor, 8);
    lines.add(value, "%s \263 %s", hex64_text(value));
  }
  return lines;
}

}  // namespace

int goto_value_menu() {
  const MenuLines lines = lines_at_cursor();
  // With the cursor less than 2 bytes before the end there is nothing to offer.
  if (lines.count == 0) {
    error_beep();
    return 0;
  }
  const int chosen = simple_menu(std::span(lines.texts.data(), static_cast<std::size_t>(lines.count)), " Go to ", menu_width);
  if (chosen < 0) return -1;
  // A failed go-to has already shown its message; 0 means the mode stays.
  if (!goto_value(lines.values[static_cast<std::size_t>(chosen / 2)])) return 0;
  // Even lines are the Hex entries and odd lines the Code entries.
  return chosen % 2 == 0 ? 2 : 3;
}

}  // namespace vorn
