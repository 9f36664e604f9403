#include <gtest/gtest.h>

#include <string>

#include "matching/string_pattern.h"

namespace vorn {
namespace {

struct PatternCase {
  std::string pattern;
  std::string subject;
  int result;
};

void expect_cases(std::initializer_list<PatternCase> cases, bool ignore_case = true) {
  for (const PatternCase& c : cases) {
    EXPECT_EQ(match_pattern(c.subject, c.pattern, ignore_case), c.result)
        << "pattern \"" << c.pattern << "\" subject \"" << c.subject << "\"";
  }
}

constexpr int yes = pattern_matches;
constexpr int no = pattern_fails;
constexpr int deep = pattern_too_deep;

TEST(StringPattern, DocumentedExamples) {
  expect_cases({
      {"*.exe", "KERNEL.EXE", yes},
      {"*.exe", "a.b.exe", yes},
      {"*.exe", "setup.exe.bak", no},
      {"(*.exe|*.dll)", "x.dll", yes},
      {"*.exe|*.dll", "x.exe", yes},
      {"*.exe|*.dll", "x.dll", no},
      {"!*.obj", "main.obj", no},
      {"!*.obj", "main.c", yes},
      {"{a-c}*", "apple", yes},
      {"{a-c}*", "Banana", yes},
      {"{a-c}*", "CHERRY", yes},
      {"{a-c}*", "date", no},
      {"{!a-c}*", "date", yes},
      {"{!a-c}*", "apple", no},
      {"abc?", "abc", no},
      {"ab*", "ab", yes},
      {"A B", "A  B", yes},
      {"((((a))))", "a", yes},
      {"(((((a)))))", "a", deep},
  });
}

TEST(StringPattern, CharactersAndStars) {
  expect_cases({
      {"", "", yes},
      {"", "a", no},
      {"abc", "ABC", yes},
      {"abc", "abcd", no},
      {"a?c", "abc", yes},
      {"a?c", "ac", no},
      {"***", "", yes},
      {"a**b", "axxb", yes},
      {"*b", "abab", yes},
      {"*ab", "aab", yes},
      {"*a?", "xaa", yes},
      {"*?", "", no},
      {"*\\*", "x*", yes},
      {"*\\*", "x", no},
      {"\\?", "?", yes},
      {"\\?", "a", no},
      {"a\\", "a\\", yes},  // a pattern that ends in a backslash takes it literally
      {"*{x-z}", "abz", yes},
      {"*{x-z}", "abz1", no},
      {"a b", "a b", yes},
      {"a  b", "a  b", no},  // the subject's run counts as one blank, the pattern's does not
      {"a*", "a   ", yes},
      {"a", "a  ", no},
  });
}

TEST(StringPattern, Sets) {
  expect_cases({
      {"{abc}", "b", yes},
      {"{abc}", "d", no},
      {"{abc}", "", no},
      {"{!abc}", "d", yes},
      {"{!abc}", "", no},
      {"{-/}", " ", yes},   // a leading "-" starts the range at the blank
      {"{-/}", "!", yes},
      {"{-/}", "0", no},
      {"{x-}", "\xFF", yes},  // a trailing "-" reaches the top byte
      {"{x-}", "W", no},
      {"a{bc", "ac", yes},  // the last set of the pattern may stay open
      {"{\\}}", "}", yes},
      {"{0-9a-f}{0-9a-f}", "7F", yes},
      {"{0-9a-f}{0-9a-f}", "7G", no},
  });
}

TEST(StringPattern, Groups) {
  expect_cases({
      {"(a|b|c)", "c", yes},
      {"(a|b|c)", "d", no},
      {"x(a|b)y", "xby", yes},
      {"*(exe|dll)", "kernel.dll", yes},
      {"*(exe|dll)", "kernel.com", no},
      {"(a*|b)c", "axyzc", yes},
      {"(a*|b)c", "bc", yes},
      {"(a|ab)c", "abc", yes},  // a later alternative is tried when the rest fails after an earlier one
      {"((a|b)(c|d))", "bd", yes},
      {"(a|b", "b", yes},       // an unclosed group ends at the end of the pattern
      {"a)", "a", no},          // a close outside any group fails where it is reached
      {"(a)(b)(c)(d)(e)", "abcde", yes},  // sequential groups are not nested
      {"!(((((a)))))", "b", deep},        // too deep stays too deep when inverted
      {"\\((((((a", "(a", deep},
      {"{(((((}a", "(a", yes},            // groups inside a set are characters
  });
}

TEST(StringPattern, FoldingOnlyWhenIgnoringCase) {
  const std::string cyrillic_lower = "\xA0\xE0";  // CP866 lower-case a and r
  const std::string cyrillic_upper = "\x80\x90";
  expect_cases({
      {cyrillic_lower, cyrillic_upper, yes},
      {"{\xA0-\xAF}", "\x85", yes},
  });
  expect_cases(
      {
          {"abc", "ABC", no},
          {"abc", "abc", yes},
          {cyrillic_lower, cyrillic_upper, no},
          {"{a-c}*", "Apple", no},
      },
      false);
}

// UTF-8 text: "?" and set items are characters, letters fold as the UTF-8 search folds them,
// and a byte that is no character matches only itself.
TEST(StringPattern, Utf8TextMatchesByCharacters) {
  const struct {
    std::string pattern, subject;
    bool ignore_case;
    int result;
  } cases[] = {
      {"привет", "ПРИВЕТ", true, yes},        {"привет", "ПРИВЕТ", false, no},
      {"*вет*", "Привет мир", true, yes},     {"Пр?вет", "Привет", false, yes},
      {"日?語", "日本語", false, yes},        {"??", "日本語", false, no},
      {"{а-я}ривет", "Привет", true, yes},    {"{!а-я}*", "Привет", true, no},
      {"ёлка", "ЁЛКА", true, yes},            {"σ*", "ΣΟΦΙΑ", true, yes},
      {"strasse", "STRAßE", true, no},        {"\xFF?", "\xFF" "a", true, yes},
      {"\xD0", "\xD0\x9F", true, no},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(match_utf8_pattern(c.subject, c.pattern, c.ignore_case), c.result)
        << "pattern \"" << c.pattern << "\" subject \"" << c.subject << "\"";
  }
}

TEST(StringPattern, ManyStarsOverALongSubjectStayPolynomial) {
  const std::string subject(5000, 'a');
  EXPECT_EQ(match_pattern(subject, "*a*a*a*a*a*a*a*a*a*a*a*a*b", true), no);
  EXPECT_EQ(match_pattern(subject + "b", "*a*a*a*a*a*a*a*a*a*a*a*a*b", true), yes);
  EXPECT_EQ(match_pattern(subject, "*(a|b)*(a|b)*(a|b)*(a|b)c", true), no);
}

}  // namespace
}  // namespace vorn
