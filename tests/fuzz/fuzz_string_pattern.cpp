// Feeds arbitrary patterns and subjects to the string patterns: the text before the first
// newline is the pattern, the rest the subject. A match ends with one of its three results,
// and a leading "!" turns a match into no match and back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "matching/string_pattern.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos || newline > 64) return 0;
  const std::string_view pattern = input.substr(0, newline);
  const std::string_view subject = input.substr(newline + 1);
  for (const bool ignore_case : {true, false}) {
    const int result = vorn::match_pattern(subject, pattern, ignore_case);
    require(result == vorn::pattern_matches || result == vorn::pattern_fails || result == vorn::pattern_too_deep);
    if (pattern.starts_with('!')) continue;
    const int inverted = vorn::match_pattern(subject, "!" + std::string(pattern), ignore_case);
    if (result == vorn::pattern_too_deep) require(inverted == vorn::pattern_too_deep);
    else require(inverted == 1 - result);
  }
  return 0;
}
