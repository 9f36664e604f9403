/*
 * Divides by 1024 at least once and then until the quotient is below 1024, one unit per division,
 * and prints the last remainder as thousandths: 1536 gives 1 and 512, so "1,500 K".
 */
#include "ui/size_text.h"

#include <string_view>

#include "ui/format_text.h"

namespace vorn {

const char* size_text(std::uint64_t count) {
  if (count == 0) return format_text("0 K");
  constexpr std::string_view units = "KMGTPE";
  std::uint64_t quotient = count;
  std::uint64_t remainder = 0;
  std::size_t unit = 0;
  do {
    remainder = quotient % 1024;
    quotient /= 1024;
    ++unit;
  } while (quotient >= 1024);
  return format_text("%llu,%.3lu %c", static_cast<unsigned long long>(quotient),
                     static_cast<unsigned long>(remainder * 1000 / 1024), units[unit - 1]);
}

}  // namespace vorn
