// The function-key bar: the keybar record through which every view and dialog declares its
// twelve function keys in four variants, the bar row that shows the variant for the modifiers
// held, and the key-number row drawn once under the labels.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/console_hooks.h"

namespace vorn {

inline constexpr int function_key_count = 12;

using KeyLabels = std::array<std::uint8_t, function_key_count>;

// One variant of a bar: per key whether it is available (non-zero) and its label number.
struct KeybarVariant {
  std::array<std::uint8_t, function_key_count> available{};
  KeyLabels labels{};
};

// The keybar record: the variants plain, Ctrl, Alt, Shift, in that order (96 bytes).
struct Keybar {
  std::array<KeybarVariant, 4> variants{};

  constexpr KeybarVariant& operator[](BarVariant variant) { return variants[static_cast<std::size_t>(variant)]; }
  constexpr const KeybarVariant& operator[](BarVariant variant) const {
    return variants[static_cast<std::size_t>(variant)];
  }
};
static_assert(sizeof(Keybar) == 96);

// No labels, nothing available: stands in wherever a key read gives no bar.
inline constexpr Keybar blank_bar{};

// Sets one key of a variant: its label and whether it is available.
constexpr void set_key(Keybar& bar, BarVariant variant, int index, std::uint8_t label, bool available) {
  KeybarVariant& keys = bar[variant];
  keys.labels[static_cast<std::size_t>(index)] = label;
  keys.available[static_cast<std::size_t>(index)] = available ? 1 : 0;
}

// A bar built from label numbers, each key available exactly when it has a label; the second
// row, when given, fills the Alt or the Ctrl variant the same way.
constexpr Keybar compact_bar(const KeyLabels& plain, std::optional<BarVariant> second_variant = std::nullopt,
                             const KeyLabels& second = {}) {
  Keybar bar{};
  for (int i = 0; i < function_key_count; ++i) {
    set_key(bar, BarVariant::plain, i, plain[static_cast<std::size_t>(i)], plain[static_cast<std::size_t>(i)] != 0);
    if (second_variant)
      set_key(bar, *second_variant, i, second[static_cast<std::size_t>(i)], second[static_cast<std::size_t>(i)] != 0);
  }
  return bar;
}

bool function_key_available(const Keybar& bar, BarVariant variant, int index);

// Draws the labels of `variant` of `bar` (the blank bar for nullptr) into the bar row and
// writes the view-wide part of the row to the console.
void draw_keybar(const Keybar* bar, BarVariant variant);

// The key-number row under the labels: drawn once, after the console was taken over (and
// again when its size changes); no cells are kept for a notice after it.
void draw_key_numbers();
// Keeps the last `columns` cells of the bar row for a notice drawn there: the labels stop
// short of them. Cells given back show the key-number row until the next bar is drawn.
void keep_bar_columns(int columns);

}  // namespace vorn
