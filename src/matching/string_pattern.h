// String patterns: the small wildcard language of the file filter, the names filter and the
// strings filter, matched against a whole text.
//
//   c        the character c          \c       c itself, also a special character
//   ?        any one character        *        any run of characters, also none
//   {set}    one character of the set: items and ranges a-z, "!" first negates, a leading
//            "-" starts at the blank, a trailing "-" reaches 0xFF, "}" may be left out at the end
//   (a|b|c)  the alternatives, tried from left to right; groups nest at most 4 deep
//   !        as the very first character: the whole pattern inverted
//
// A "|" outside any group ends the pattern. Before each token a run of blanks in the subject
// counts as one blank. The pattern is interpreted as it stands, without a compilation step.
#pragma once

#include <string_view>

namespace vorn {

inline constexpr int pattern_matches = 0;
inline constexpr int pattern_fails = 1;
inline constexpr int pattern_too_deep = 10;  // groups nested more than 4 deep: never a match

// Matches `subject` against `pattern`; with `ignore_case` both sides are folded through the
// program's case-folding table first. Returns pattern_matches, pattern_fails or
// pattern_too_deep; callers take anything but pattern_matches as no match.
int match_pattern(std::string_view subject, std::string_view pattern, bool ignore_case);
// The same over UTF-8 text: "?" and the items of a set are characters, and `ignore_case`
// folds letters as the UTF-8 search does (utf8_cases.h).
int match_utf8_pattern(std::string_view subject, std::string_view pattern, bool ignore_case);

}  // namespace vorn
