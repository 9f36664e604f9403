// The line-feed sequences the Text view can break lines at, indexed by the file state's
// line_feed: the name shown in the menu and its first and last code, in units.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "records/file_state.h"

namespace vorn {

struct LineFeedKind {
  std::string_view name;
  std::uint16_t first;  // code of the first unit
  std::uint16_t last;   // code of the last unit
  int length;           // in units
};

inline constexpr std::array<LineFeedKind, 4> line_feed_kinds = {{
    {"CR/LF", 13, 10, 2},
    {"CR", 13, 13, 1},
    {"LF", 10, 10, 1},
    {"NULL", 0, 0, 1},
}};

constexpr const LineFeedKind& line_feed_kind(LineFeed line_feed) {
  return line_feed_kinds[static_cast<std::size_t>(line_feed) & 3];
}

}  // namespace vorn
