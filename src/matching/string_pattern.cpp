#include "matching/string_pattern.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "matching/case_folding.h"
#include "matching/skip_search.h"
#include "matching/utf8_cases.h"
#include "platform/utf8_text.h"

namespace vorn {
namespace {

constexpr std::size_t deepest_group = 4;
// Memo cells kept on the stack; longer subjects take a heap buffer once per match.
constexpr std::size_t stack_memo_cells = 2048;

enum class Memo : std::uint8_t { unknown, fails, matches };

bool is_special(char32_t c) {
  return c == '*' || c == '?' || c == '\\' || c == '{' || c == '(' || c == ')' || c == '|';
}

// One match of one subject: bytes folded through a table, or UTF-8 text decoded to its
// characters (already folded). Every step moves on in the pattern, so the recursion is at most as
// deep as the pattern is long; the memo of (pattern position, subject position) results keeps
// patterns with many stars from retrying the same pair, so a match costs at most
// pattern length × subject length steps.
template <typename Char>
class Matcher {
 public:
  using Text = std::basic_string_view<Char>;
  // The top of a set's range that has no end: the top byte, or every character.
  static constexpr std::uint32_t top_unit = std::is_same_v<Char, char> ? 0xFF : 0xFFFF'FFFF;

  Matcher(Text subject, Text pattern, std::size_t body, const CompareTable& fold, std::span<Memo> memo)
      : subject_(subject), pattern_(pattern), body_(body), fold_(fold), memo_(memo) {}

  bool matches_from(std::size_t p, std::size_t s) {
    s = past_blank_run(s);
    Memo& cell = memo_cell(p, s);
    if (cell == Memo::unknown) cell = step(p, s) ? Memo::matches : Memo::fails;
    return cell == Memo::matches;
  }

 private:
  std::uint32_t folded(Char c) const {
    if constexpr (std::is_same_v<Char, char>) {
      return fold_[static_cast<std::uint8_t>(c)];
    } else {
      return c;
    }
  }

  // Two or more blanks in the subject count as one: the position moves to the last of them.
  std::size_t past_blank_run(std::size_t s) const {
    while (s + 1 < subject_.size() && subject_[s] == ' ' && subject_[s + 1] == ' ') ++s;
    return s;
  }

  // The character a literal token at `p` stands for, and moves `p` past it. A "\" that ends
  // the pattern is a backslash.
  Char take_literal(std::size_t& p) const {
    if (pattern_[p] == '\\' && p + 1 < pattern_.size()) ++p;
    return pattern_[p++];
  }

  // Reads the set that starts at the "{" at `p`: where it ends and whether `byte` is in it.
  std::pair<std::size_t, bool> scan_set(std::size_t p, std::uint32_t unit) const {
    std::size_t i = p + 1;
    const bool negated = i < pattern_.size() && pattern_[i] == '!';
    if (negated) ++i;
    bool found = false;
    bool first_item = true;
    while (i < pattern_.size() && pattern_[i] != '}') {
      // A set that starts with "-" has its first range start at the blank.
      const std::uint32_t low = first_item && pattern_[i] == '-' ? std::uint32_t{' '} : folded(take_literal(i));
      first_item = false;
      if (i < pattern_.size() && pattern_[i] == '-') {
        ++i;
        // A "-" with no end reaches the top byte, and the set ends there.
        const std::uint32_t high = i == pattern_.size() || pattern_[i] == '}' ? top_unit : folded(take_literal(i));
        found = found || (low <= unit && unit <= high);
      } else {
        found = found || unit == low;
      }
    }
    if (i < pattern_.size()) ++i;  // the "}"
    return {i, found != negated};
  }

  // The position just past the token that starts at `p`.
  std::size_t token_end(std::size_t p) const {
    if (pattern_[p] == '{') return scan_set(p, 0).first;
    if (pattern_[p] == '\\' && p + 1 < pattern_.size()) return p + 2;
    return p + 1;
  }

  // From inside a group (just after its "(" or a "|"): the position of the next "|" or ")"
  // of the same group, or the pattern's end for an unclosed group.
  std::size_t next_bar_or_close(std::size_t p) const {
    int depth = 0;
    for (; p < pattern_.size(); p = token_end(p)) {
      const Char c = pattern_[p];
      if (c == '(') ++depth;
      if (c == ')' && depth-- == 0) return p;
      if (c == '|' && depth == 0) return p;
    }
    return p;
  }

  std::size_t group_close(std::size_t p) const {
    while (p < pattern_.size() && pattern_[p] == '|') p = next_bar_or_close(p + 1);
    return p;
  }

  // The "(" of the innermost group that is open at `p`, if any.
  std::optional<std::size_t> enclosing_group(std::size_t p) const {
    std::array<std::size_t, deepest_group> opens{};
    std::size_t depth = 0;
    for (std::size_t i = body_; i < p; i = token_end(i)) {
      if (pattern_[i] == '(' && depth < opens.size()) opens[depth++] = i;
      if (pattern_[i] == ')' && depth > 0) --depth;
    }
    if (depth == 0) return std::nullopt;
    return opens[depth - 1];
  }

  Memo& memo_cell(std::size_t p, std::size_t s) { return memo_[p * (subject_.size() + 1) + s]; }

  // A star at `first_star` matches from `s` when the rest matches from `s` or any later
  // position. The walk stops at a later position whose answer is known and writes down the
  // answer of every position it passed, so each star walks the subject once in all.
  bool star(std::size_t first_star, std::size_t s) {
    std::size_t p = first_star;
    while (p < pattern_.size() && pattern_[p] == '*') ++p;
    if (p == pattern_.size()) return true;  // the rest of the subject
    // Only where the next plain character occurs can the rest match.
    const bool jumps = !is_special(pattern_[p]);
    const std::uint32_t next = jumps ? folded(pattern_[p]) : 0;
    std::size_t at = s;
    bool matched = false;
    for (; at <= subject_.size(); ++at) {
      if (at > s && memo_cell(first_star, at) != Memo::unknown) {
        matched = memo_cell(first_star, at) == Memo::matches;
        break;
      }
      if (jumps && (at == subject_.size() || folded(subject_[at]) != next)) continue;
      if (matches_from(p, at)) {
        matched = true;
        break;
      }
    }
    const std::size_t passed_end = matched ? std::min(at, subject_.size()) : subject_.size();
    for (std::size_t passed = s + 1; passed <= passed_end; ++passed) {
      memo_cell(first_star, passed) = matched ? Memo::matches : Memo::fails;
    }
    return matched;
  }

  bool group(std::size_t p, std::size_t s) {
    std::size_t alternative = p + 1;
    while (true) {
      if (matches_from(alternative, s)) return true;
      const std::size_t end = next_bar_or_close(alternative);
      if (end == pattern_.size() || pattern_[end] == ')') return false;
      alternative = end + 1;
    }
  }

  bool step(std::size_t p, std::size_t s) {
    if (p == pattern_.size()) return s == subject_.size();
    const bool at_end = s == subject_.size();
    switch (pattern_[p]) {
      case '*':
        return star(p, s);
      case '?':
        return !at_end && matches_from(p + 1, s + 1);
      case '{': {
        if (at_end) return false;
        const auto [end, in_set] = scan_set(p, folded(subject_[s]));
        return in_set && matches_from(end, s + 1);
      }
      case '(':
        return group(p, s);
      case ')':
        // Reaching the close of a group goes on after it; outside any group it fails.
        return enclosing_group(p).has_value() && matches_from(p + 1, s);
      case '|': {
        // An alternative that reached the next one has matched its group; at the top level
        // the pattern ends here.
        const auto open = enclosing_group(p);
        if (!open) return at_end;
        const std::size_t close = group_close(p);
        return matches_from(close == pattern_.size() ? close : close + 1, s);
      }
      default: {
        std::size_t next = p;
        const std::uint32_t wanted = folded(take_literal(next));
        return !at_end && folded(subject_[s]) == wanted && matches_from(next, s + 1);
      }
    }
  }

  Text subject_;
  Text pattern_;
  std::size_t body_;  // where the pattern starts after a leading "!"
  const CompareTable& fold_;
  std::span<Memo> memo_;
};

template <typename Char>
bool nested_too_deep(std::basic_string_view<Char> pattern, std::size_t body) {
  std::size_t depth = 0;
  for (std::size_t p = body; p < pattern.size(); ++p) {
    switch (pattern[p]) {
      case '\\':
        ++p;
        break;
      case '{':
        while (p + 1 < pattern.size() && pattern[p + 1] != '}') p += pattern[p + 1] == '\\' ? 2 : 1;
        ++p;
        break;
      case '(':
        if (++depth > deepest_group) return true;
        break;
      case ')':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return false;
}

template <typename Char>
int match_units(std::basic_string_view<Char> subject, std::basic_string_view<Char> pattern, const CompareTable& fold) {
  const bool inverted = !pattern.empty() && pattern.front() == '!';
  const std::size_t body = inverted ? 1 : 0;
  if (nested_too_deep(pattern, body)) return pattern_too_deep;

  const std::size_t cells = (pattern.size() + 1) * (subject.size() + 1);
  std::array<Memo, stack_memo_cells> small_memo;
  std::vector<Memo> large_memo;
  std::span<Memo> memo;
  if (cells <= small_memo.size()) {
    memo = std::span(small_memo).first(cells);
    std::ranges::fill(memo, Memo::unknown);
  } else {
    large_memo.assign(cells, Memo::unknown);
    memo = large_memo;
  }
  Matcher<Char> matcher(subject, pattern, body, fold, memo);
  const bool matched = matcher.matches_from(body, 0);
  return matched != inverted ? pattern_matches : pattern_fails;
}

// A byte that is no UTF-8 character stands for itself as a code that no character decodes to
// (a surrogate half), so that it matches only the same byte.
constexpr char32_t broken_byte_base = 0xDC00;

// UTF-8 text as its characters; with `ignore_case` each letter as its capital.
std::u32string utf8_units(std::string_view text, bool ignore_case) {
  std::u32string units;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Decoded read = decode_utf8(std::span(bytes + at, std::min(text.size() - at, longest_utf8_sequence)));
    if (!read.valid()) {
      units += broken_byte_base + bytes[at++];
      continue;
    }
    char32_t code = read.code;
    if (ignore_case) code = code < 0x80 ? ascii_case_folding[code] : code <= 0xFFFF ? utf8_capital(static_cast<char16_t>(code)) : code;
    units += code;
    at += read.length;
  }
  return units;
}

}  // namespace

int match_pattern(std::string_view subject, std::string_view pattern, bool ignore_case) {
  return match_units(subject, pattern, ignore_case ? case_folding : identity_compare);
}

int match_utf8_pattern(std::string_view subject, std::string_view pattern, bool ignore_case) {
  const std::u32string subject_units = utf8_units(subject, ignore_case);
  const std::u32string pattern_units = utf8_units(pattern, ignore_case);
  return match_units(std::u32string_view(subject_units), std::u32string_view(pattern_units), identity_compare);
}

}  // namespace vorn
