/*
 * Reads the unsigned 1-, 2- and 4-byte values at the Hex cursor and offers them in a menu. A value
 * is offered only where the file holds all of its bytes. The chosen value is added to the cursor
 * offset, and the page moves there after the current position is pushed. A target past the end of
 * the file gets a message instead.
 */
#include "views/value_distances.h"

#include <array>
#include <string_view>

#include "records/file_ring.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "file/file_hooks.h"
#include "ui/list_window.h"
#include "ui/messages.h"
#include "views/hex_view.h"

namespace vorn {
namespace {

struct Distance {
  std::uint64_t value;
  std::string_view text;
};

// The value of `count` bytes at `offset`, least significant first or last.
std::uint64_t value_at(std::uint64_t offset, int count, bool little_endian) {
  std::uint8_t bytes[4] = {};
  read_at(offset, bytes, static_cast<std::uint32_t>(count));
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) {
    // Little-endian takes the bytes from last to first: the bytes 34 12 give 0x1234, and
    // big-endian gives 0x3412.
    const int index = little_endian ? count - 1 - i : i;
    value = value << 8 | bytes[index];
  }
  return value;
}

int collect_distances(std::array<Distance, 5>& distances) {
  const std::uint64_t cursor = current_file().cursor_offset;
  const std::uint64_t size = file_context.file_size;
  int count = 0;
  const auto add = [&](int bytes, bool little_endian, const char* order) {
    const std::uint64_t value = value_at(cursor, bytes, little_endian);
    // Pads with zeros to two digits per byte, so the 2-byte value 0x1A shows as "001A
    // little-endian".
    distances[static_cast<std::size_t>(count++)] = {value, format_text("%0*llX %s", 2 * bytes,
                                                                       static_cast<unsigned long long>(value), order)};
  };
  // Five slots hold at most one byte value plus two orders each of the 16-bit and 32-bit values.
  if (cursor + 1 <= size) add(1, true, "");
  if (cursor + 2 <= size) {
    add(2, true, "little-endian");
    add(2, false, "big-endian");
  }
  if (cursor + 4 <= size) {
    add(4, true, "little-endian");
    add(4, false, "big-endian");
  }
  return count;
}

}  // namespace

void skip_by_value_at_cursor() {
  std::array<Distance, 5> distances{};
  const int count = collect_distances(distances);
  if (count == 0) {
    error_beep();
    return;
  }
  std::array<std::string_view, 5> items{};
  for (int i = 0; i < count; ++i) items[static_cast<std::size_t>(i)] = distances[static_cast<std::size_t>(i)].text;
  const int chosen = fitted_menu(std::span(items.data(), static_cast<std::size_t>(count)), " Skip ");
  if (chosen < 0) return;
  const std::uint64_t target = current_file().cursor_offset + distances[static_cast<std::size_t>(chosen)].value;
  // The file size itself is still accepted as a target, one past the last byte.
  if (target > file_context.file_size) {
    show_message("Jump out of file");
    return;
  }
  // Pushes the position before the jump, so it is recorded before the page moves.
  call_hook(file_hooks.push_position);
  place_hex_page(target);
}

}  // namespace vorn
