// What a Unicode character shows as in a cell and how many cells it takes, as the views draw
// file text. Both come from searches of range tables; text repeats its characters, so the
// looks of those met lately are kept and found again at the cost of one compare.
#pragma once

#include <array>
#include <cstddef>

namespace vorn {

struct CharacterLook {
  char32_t code = ~char32_t{0};
  char32_t shown = 0;  // visible_character(code)
  int cells = 0;       // utf8_cells(code)
};

inline constexpr std::size_t kept_looks = 1024;
extern std::array<CharacterLook, kept_looks> recent_looks;

// The look of `code` worked out afresh.
CharacterLook look_up(char32_t code);

inline const CharacterLook& look_of(char32_t code) {
  CharacterLook& look = recent_looks[code % kept_looks];
  if (look.code != code) [[unlikely]] look = look_up(code);
  return look;
}

}  // namespace vorn
