// The letter cases of UTF-8 text for searches without regard to case: the letters of the
// Latin-1 Supplement, Latin Extended-A, Greek and Cyrillic blocks (U+0080-U+04FF, two bytes in
// UTF-8) whose cases are all two bytes long too. A letter whose other case has another length
// (ß, ı, İ, ſ) keeps its one form. ASCII letters fold byte by byte through a compare table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

// The capital a two-byte letter folds to (several small letters may share one: σ and ς, µ and
// μ); a code without other cases folds to itself.
char16_t utf8_capital(char16_t code);

// The UTF-8 forms of one letter: every two-byte sequence that folds as it does, its own first.
struct CaseForms {
  std::array<std::array<std::uint8_t, 2>, 4> forms{};
  std::size_t count = 0;
};

// The forms of the two-byte sequence `lead`, `trail`; count 1 when it has no other case or is
// not a two-byte sequence of the blocks above.
CaseForms utf8_case_forms(std::uint8_t lead, std::uint8_t trail);

}  // namespace vorn
