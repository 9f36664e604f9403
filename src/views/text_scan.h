// What a walk over the Text view's rows reads, taken once per walk: the window, the file's size,
// the unit (a byte, a UTF-16 unit, or a UTF-8 character of 1-4 bytes), the line feed, the
// display translation and the colours. Units outside the window read as 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "file/buffer_window.h"
#include "file/file_context.h"
#include "platform/utf8_text.h"
#include "views/window_utf8.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "views/character_looks.h"
#include "views/code_pages.h"
#include "views/display_translation.h"
#include "views/text_line_feeds.h"
#include "views/text_rows.h"

namespace vorn {

inline constexpr std::uint16_t tab_code = 9;
inline constexpr int tab_columns_looking_back = 5;

struct TextScan {
  const std::uint8_t* window = buffer_window.bytes.data();
  std::uint64_t window_start = current_file().buffer_start;
  std::uint64_t window_end = current_file().buffer_end;
  std::uint64_t size = file_context.file_size;
  std::uint64_t unit = text_unit_size();
  bool utf8 = utf8_mode();
  LineFeedKind line_feed = line_feed_kind(current_file().line_feed);
  std::uint64_t line_feed_bytes = static_cast<std::uint64_t>(line_feed.length) * unit;
  bool tabs = current_file().tabs != 0;
  const std::uint8_t* shown_bytes = display_bytes().data();
  const std::uint8_t* shown_units = unit == 2 ? display_units().data() : nullptr;
  // The last match shows in the cursor colour.
  std::uint64_t match_offset = program.last_match.offset;
  std::uint64_t match_length = program.last_match.length;
  std::uint8_t text_colour = palette_colour(palette_index::view_text);
  std::uint8_t match_colour = palette_colour(palette_index::view_cursor);
  std::uint8_t broken_colour = broken_byte_colour(text_colour);
  WindowUtf8 characters;

  // Inline, as line_feed_at: asked at every unit of a walk.
  [[gnu::always_inline]] std::uint8_t byte(std::uint64_t offset) const {
    return offset >= window_start && offset < window_end ? window[offset - window_start] : 0;
  }
  [[gnu::always_inline]] std::uint16_t unit_at(std::uint64_t offset) const {
    if (unit == 1) return byte(offset);
    return static_cast<std::uint16_t>(byte(offset) | byte(offset + 1) << 8);
  }
  std::uint8_t character_at(std::uint64_t offset) const {
    return unit == 1 ? shown_bytes[byte(offset)] : shown_units[unit_at(offset)];
  }
  std::uint8_t colour_at(std::uint64_t offset) const {
    const bool inside = match_offset != no_offset && offset >= match_offset && offset - match_offset < match_length;
    return inside ? match_colour : text_colour;
  }
  // Inline: the walks over rows ask it at every unit.
  [[gnu::always_inline]] bool line_feed_at(std::uint64_t offset) const {
    return offset < size && unit_at(offset) == line_feed.first &&
           unit_at(offset + line_feed_bytes - unit) == line_feed.last;
  }
  bool line_feed_ends_before(std::uint64_t offset) const {
    return offset >= line_feed_bytes && line_feed_at(offset - line_feed_bytes);
  }
  // Where the unit before the one at `offset` starts.
  std::uint64_t unit_before(std::uint64_t offset) const { return utf8 ? characters.character_start(offset - 1) : offset - unit; }
  // The columns the unit at `offset` takes when a walk goes backwards (a tab counts 5).
  int columns_looking_back(std::uint64_t offset) const {
    if (tabs && unit_at(offset) == tab_code) return tab_columns_looking_back;
    if (!utf8 || byte(offset) < 0x80) return 1;
    const Utf8Decoded read = characters.character_at(offset);
    return read.valid() ? look_of(read.code).cells : 1;
  }
};

}  // namespace vorn
