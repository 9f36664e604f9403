// One name or comment attached to a place: a file offset (global) or an image address (local).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

enum class NameScope : std::uint8_t { global = 0, local = 1 };
enum class NameKind : std::uint8_t { name = 0, comment = 1 };

inline constexpr std::size_t longest_name_text = 259;

struct NameEntry {
  std::uint64_t address = 0;
  NameScope scope = NameScope::global;
  NameKind kind = NameKind::name;
  std::string text;

  bool is_local() const { return scope == NameScope::local; }
  bool is_comment() const { return kind == NameKind::comment; }
};

// A byte of a name's text as the comparison below sees it: ASCII letters in lower case.
constexpr unsigned char fold_name_byte(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Byte-wise comparison with only the ASCII letters folded to lower case; every other byte
// (Cyrillic letters included) compares as it is. Negative, zero or positive.
int compare_name_texts(std::string_view left, std::string_view right);

// The order of the address indexes: by address, a name before a comment.
int compare_by_address(const NameEntry& left, const NameEntry& right);
// The order of the text index: by text, a name before a comment, then by address and scope.
int compare_by_text(const NameEntry& left, const NameEntry& right);

}  // namespace vorn
