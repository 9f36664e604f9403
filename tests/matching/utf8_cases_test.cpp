// The cases of two-byte UTF-8 letters: which letters fold together, which keep their one form,
// and the forms the search looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "matching/utf8_cases.h"

namespace vorn {
namespace {

TEST(Utf8Cases, LettersFoldToOneCapital) {
  struct Case {
    std::u16string_view letters;  // all fold together
  };
  const Case together[] = {
      {u"аА"}, {u"яЯ"}, {u"ёЁ"}, {u"рР"}, {u"ѣѢ"}, {u"ӏӀ"}, {u"éÉ"}, {u"þÞ"}, {u"ÿŸ"}, {u"āĀ"}, {u"łŁ"},
      {u"žŽ"}, {u"ŋŊ"}, {u"αΑ"}, {u"ωΩ"}, {u"άΆ"}, {u"ώΏ"}, {u"σςΣ"}, {u"µμΜ"}, {u"θϑϴΘ"},
  };
  for (const Case& c : together) {
    for (const char16_t letter : c.letters) {
      EXPECT_EQ(utf8_capital(letter), utf8_capital(c.letters[0])) << static_cast<int>(letter);
    }
  }
  // Letters whose other case has another length in UTF-8, signs and letters without cases.
  for (const char16_t alone : std::u16string_view(u"ßıİſ×÷ΐĸŉ\u0345")) {
    for (char16_t other = 0x80; other < 0x500; ++other) {
      if (other == alone) continue;
      EXPECT_NE(utf8_capital(other), utf8_capital(alone)) << static_cast<int>(alone) << " " << static_cast<int>(other);
    }
  }
}

TEST(Utf8Cases, FormsAreEveryCaseOfTheLetterItsOwnFirst) {
  const CaseForms yo = utf8_case_forms(0xD1, 0x91);  // ё
  ASSERT_EQ(yo.count, 2U);
  EXPECT_EQ(yo.forms[0], (std::array<std::uint8_t, 2>{0xD1, 0x91}));
  EXPECT_EQ(yo.forms[1], (std::array<std::uint8_t, 2>{0xD0, 0x81}));  // Ё
  const CaseForms sigma = utf8_case_forms(0xCE, 0xA3);  // Σ: ς and σ
  EXPECT_EQ(sigma.count, 3U);
  const CaseForms theta = utf8_case_forms(0xCF, 0xB4);  // ϴ: Θ θ ϑ
  EXPECT_EQ(theta.count, 4U);
  for (const auto& [lead, trail] : {std::pair{0xC3, 0x9F}, {0xE6, 0x97}, {0xD0, 0x41}, {0x41, 0x80}, {0xC1, 0x81}}) {
    const CaseForms alone = utf8_case_forms(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
    EXPECT_EQ(alone.count, 1U) << lead << " " << trail;
    EXPECT_EQ(alone.forms[0][0], lead);
  }
}

}  // namespace
}  // namespace vorn
