#include "names/name_entry.h"

#include <algorithm>

namespace vorn {
namespace {

constexpr unsigned char fold_ascii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

template <typename T>
int three_way(T left, T right) {
  return left < right ? -1 : (right < left ? 1 : 0);
}

}  // namespace

int compare_name_texts(std::string_view left, std::string_view right) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common; ++i) {
    const unsigned char a = fold_ascii(static_cast<unsigned char>(left[i]));
    const unsigned char b = fold_ascii(static_cast<unsigned char>(right[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return three_way(left.size(), right.size());
}

int compare_by_address(const NameEntry& left, const NameEntry& right) {
  if (const int by_address = three_way(left.address, right.address)) return by_address;
  return three_way(left.kind, right.kind);
}

int compare_by_text(const NameEntry& left, const NameEntry& right) {
  if (const int by_text = compare_name_texts(left.text, right.text)) return by_text;
  if (const int by_kind = three_way(left.kind, right.kind)) return by_kind;
  if (const int by_address = three_way(left.address, right.address)) return by_address;
  return three_way(left.scope, right.scope);
}

}  // namespace vorn
