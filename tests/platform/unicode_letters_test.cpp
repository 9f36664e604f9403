/*
 * Checks is_unicode_letter on letters and combining marks from many scripts and on symbols,
 * punctuation, spaces, fullwidth forms, emoji and U+FFFD, none of which may count; each failure
 * prints its code point in decimal.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "platform/unicode_letters.h"

namespace vorn {
namespace {

TEST(UnicodeLetters, LettersAndTheirMarksOfEveryScriptAreLetters) {
  for (const char32_t letter : std::u32string_view(U"éßŁΩжЖ日本語テキスト한글אبกअ\u0301\u093F𝔘𠀀ªµ")) {
    EXPECT_TRUE(is_unicode_letter(letter)) << static_cast<unsigned>(letter);
  }
  for (const char32_t other : std::u32string_view(U"\u0080\u00A0«»×÷—“”…€©\u3000、。１！😀\uFFFD\U0010FFFF")) {
    EXPECT_FALSE(is_unicode_letter(other)) << static_cast<unsigned>(other);
  }
}

}  // namespace
}  // namespace vorn
