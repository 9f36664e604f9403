// Short pieces of instruction text (mnemonics, register names, size and segment prefixes) kept
// in sixteen bytes each, padded with zeros, so that a line takes one with a single 16-byte move
// and no branch on its length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorn {

struct ShortText {
  static constexpr std::size_t room = 16;
  std::array<char, room> chars{};
  std::uint8_t size = 0;

  constexpr ShortText() = default;
  // Texts longer than the room are cut (none of the tables holds one).
  constexpr ShortText(std::string_view text) : size(static_cast<std::uint8_t>(text.size() < room ? text.size() : room)) {
    for (std::size_t i = 0; i < size; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars.data(), size}; }
};

// A table of texts as short pieces, made when the program is compiled.
template <std::size_t N>
constexpr std::array<ShortText, N> short_texts(const std::array<std::string_view, N>& texts) {
  std::array<ShortText, N> pieces{};
  for (std::size_t i = 0; i < N; ++i) pieces[i] = ShortText(texts[i]);
  return pieces;
}

}  // namespace vorn
