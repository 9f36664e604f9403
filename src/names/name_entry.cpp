#include "names/name_entry.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace vorn {
namespace {

template <typename T>
int three_way(T left, T right) {
  return left < right ? -1 : (right < left ? 1 : 0);
}

// How many leading bytes the two texts share exactly, found eight at a time: texts sorted or
// searched by the thousand mostly share a long prefix, and equal bytes are equal folded too.
std::size_t same_bytes(const char* left, const char* right, std::size_t common) {
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= common; i += sizeof(std::uint64_t)) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, left + i, sizeof a);
    std::memcpy(&b, right + i, sizeof b);
    if (a == b) continue;
    // On a little-endian machine the lowest set bit of the difference is in the first byte
    // that differs.
    if constexpr (std::endian::native == std::endian::little) return i + std::countr_zero(a ^ b) / 8;
    break;
  }
  while (i < common && left[i] == right[i]) ++i;
  return i;
}

}  // namespace

int compare_name_texts(std::string_view left, std::string_view right) {
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = same_bytes(left.data(), right.data(), common); i < common; ++i) {
    const unsigned char a = fold_name_byte(static_cast<unsigned char>(left[i]));
    const unsigned char b = fold_name_byte(static_cast<unsigned char>(right[i]));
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
