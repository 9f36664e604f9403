#include "names/demangled_start.h"

#include <cstddef>
#include <optional>

namespace vorn {
namespace {

constexpr std::size_t longest_length_digits = 9;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A character that starts a parameter's type: a built-in type, a qualifier, a name.
bool starts_type(char c) {
  return (c >= 'a' && c <= 'z') || is_digit(c) || std::string_view("PROKVNSDFAMT").find(c) != std::string_view::npos;
}

// "<length><identifier>" at the start of `rest`, taken from it.
std::optional<std::string_view> take_source_name(std::string_view& rest) {
  std::size_t digits = 0;
  std::size_t length = 0;
  while (digits < rest.size() && digits < longest_length_digits && is_digit(rest[digits])) {
    length = length * 10 + static_cast<std::size_t>(rest[digits] - '0');
    ++digits;
  }
  if (digits == 0 || length == 0 || length > rest.size() - digits) return std::nullopt;
  const std::string_view name = rest.substr(digits, length);
  rest.remove_prefix(digits + length);
  return name;
}

bool take(std::string_view& rest, std::string_view start) {
  if (!rest.starts_with(start)) return false;
  rest.remove_prefix(start.size());
  return true;
}

struct NameRead {
  bool complete = false;  // read to its end; else stopped at a part it does not read
  bool is_const = false;  // a const member function
};

// A nested name after its "N": qualifiers, then plain names, "St", constructors and
// destructors up to the closing "E", each part appended as shown.
NameRead read_nested_name(std::string_view& rest, std::string& text) {
  NameRead read;
  read.is_const = take(rest, "K");
  std::string_view last;
  if (take(rest, "St")) {
    text += "std";
    last = "std";
  }
  while (!rest.empty()) {
    const std::string_view separator = last.empty() ? "" : "::";
    if (take(rest, "E")) {
      read.complete = !last.empty();
      return read;
    }
    if (rest[0] == 'C' && rest.size() > 1 && rest[1] >= '1' && rest[1] <= '3' && !last.empty()) {
      rest.remove_prefix(2);
      text.append(separator).append(last);
      continue;
    }
    if (rest[0] == 'D' && rest.size() > 1 && rest[1] >= '0' && rest[1] <= '2' && !last.empty()) {
      rest.remove_prefix(2);
      text.append(separator).append("~").append(last);
      continue;
    }
    const std::optional<std::string_view> name = take_source_name(rest);
    if (!name) return read;
    text.append(separator).append(*name);
    last = *name;
  }
  return read;
}

// A name outside any scope: "3foo" or "St3foo".
NameRead read_unscoped_name(std::string_view& rest, std::string& text) {
  const bool in_std = take(rest, "St");
  const std::optional<std::string_view> name = take_source_name(rest);
  if (!name) return {};
  if (in_std) text += "std::";
  text.append(*name);
  return {true, false};
}

NameRead read_name(std::string_view& rest, std::string& text) {
  return take(rest, "N") ? read_nested_name(rest, text) : read_unscoped_name(rest, text);
}

// vtables and type information: the text names a type, which never has a return type in
// front, so whatever part of it was read is a true start.
bool read_type_entity(std::string_view rest, std::string& text) {
  const NameRead type = read_name(rest, text);
  return type.complete && !type.is_const && rest.empty();
}

// A function or data name; a name read only in part is taken back (see the header).
bool read_encoding(std::string_view rest, std::string& text) {
  const std::size_t start = text.size();
  take(rest, "L");  // internal linkage: not shown
  const NameRead name = read_name(rest, text);
  if (!name.complete || rest.starts_with('I')) {
    text.resize(start);
    return false;
  }
  if (rest.empty()) return true;  // data
  if (rest == "v") {
    text += name.is_const ? "() const" : "()";
    return true;
  }
  if (starts_type(rest[0])) text += '(';
  return false;
}

struct SpecialName {
  std::string_view code;
  std::string_view shown;
};
constexpr SpecialName special_names[] = {
    {"TV", "vtable for "}, {"TI", "typeinfo for "}, {"TS", "typeinfo name for "}, {"TT", "VTT for "}};

}  // namespace

bool append_demangled_start(std::string_view mangled, std::string& text) {
  if (!take(mangled, "_Z")) return false;
  for (const SpecialName& special : special_names) {
    if (take(mangled, special.code)) {
      text.append(special.shown);
      return read_type_entity(mangled, text);
    }
  }
  return read_encoding(mangled, text);
}

}  // namespace vorn
