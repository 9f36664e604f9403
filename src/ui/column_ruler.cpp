#include "ui/column_ruler.h"

#include <algorithm>

namespace vorn {

namespace {

// Writes `number` so that its last digit stands at `last`, unless it would begin on or just
// before the '<' mark; returns whether it was written.
bool write_number_ending_at(std::string& ruler, int last, int number) {
  const std::string digits = std::to_string(number);
  const int first = last - static_cast<int>(digits.size()) + 1;
  if (first < 0 || ruler[static_cast<std::size_t>(first)] == '<' ||
      ruler[static_cast<std::size_t>(first) + 1] == '<')
    return false;
  ruler.replace(static_cast<std::size_t>(first), digits.size(), digits);
  return true;
}

}  // namespace

std::string column_ruler(int width, int scrolled) {
  std::string ruler(static_cast<std::size_t>(width), '.');
  const std::string first = std::to_string(scrolled + 1) + '<';
  ruler.replace(0, std::min(first.size(), ruler.size()), first.substr(0, ruler.size()));
  const int end_digits = scrolled + width < 100 ? 1 : 2;
  int position = static_cast<int>(first.size());
  for (;; ++position) {
    const int column = position + scrolled + 1;
    if (column % 10 == 0) {
      write_number_ending_at(ruler, position, column);
    } else if (column % 5 == 0) {
      ruler[static_cast<std::size_t>(position)] = '+';
    }
    if (position + 1 + 2 + end_digits >= width) break;
  }
  // The last shown column closes the ruler; a number too long for the end is cut at the width.
  const std::string last = '>' + std::to_string(scrolled + width);
  const auto stop = std::min(static_cast<std::size_t>(position + 1), ruler.size());
  ruler.replace(stop, std::min(last.size(), ruler.size() - stop), last.substr(0, ruler.size() - stop));
  return ruler;
}

}  // namespace vorn
