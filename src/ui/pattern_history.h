// The pattern histories (6 search patterns, 7 replacements, 8): each entry is a pattern of at
// most 20 bytes kept as its digit text, two upper-case hexadecimal digits a byte and "??" for
// a wildcard byte. The menu shows the patterns as characters or as digit pairs; Tab switches.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr int pattern_max_bytes = 20;

// The digit text of a pattern: `wildcards[i]` non-zero makes byte i a wildcard ("??").
std::string pattern_digits(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> wildcards);

// Puts the pattern at the head of pattern history `history` (6, 7 or 8), dropping an entry
// with the same digit text. Nothing for an empty pattern or another number.
void add_pattern_to_history(int history, std::span<const std::uint8_t> bytes,
                            std::span<const std::uint8_t> wildcards);

// The menu of a pattern history, starting with the digit pairs when `hex_form` is set, else
// the characters (with `utf8`, as UTF-8 text); Tab switches and the form last shown is left in
// `hex_form`. Enter puts the chosen entry's digit text into `digits` and returns true; Esc
// leaves it and returns false.
bool pattern_history_menu(int history, std::string& digits, bool& hex_form, bool utf8 = false);

// The bytes of a pattern's digit text, a wildcard byte as '?'.
std::string pattern_bytes(std::string_view digits);
// One pattern entry as the menu shows it: its bytes as the views show them, or the pairs.
std::string pattern_as_characters(std::string_view digits);
std::string pattern_as_pairs(std::string_view digits);

}  // namespace vorn
