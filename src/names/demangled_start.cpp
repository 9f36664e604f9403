#include "names/demangled_start.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorn {
namespace {

constexpr std::size_t longest_length_digits = 9;
// Bounds of one name's reading; a name that needs more is read only up to there.
constexpr std::size_t most_substitutions = 64;
constexpr std::size_t most_template_arguments = 32;
constexpr std::size_t kept_text_bytes = 8192;
// Types within types: a name from a file may nest them without end.
constexpr int deepest_type = 64;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Codes are a byte or two: compared byte by byte, without a call.
bool take(std::string_view& rest, std::string_view start) {
  if (rest.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (rest[i] != start[i]) return false;
  }
  rest.remove_prefix(start.size());
  return true;
}

struct Coded {
  std::string_view code;
  std::string_view shown;
};

constexpr std::array<Coded, 25> builtin_types = {{
    {"v", "void"},          {"w", "wchar_t"},        {"b", "bool"},
    {"c", "char"},          {"a", "signed char"},    {"h", "unsigned char"},
    {"s", "short"},         {"t", "unsigned short"}, {"i", "int"},
    {"j", "unsigned int"},  {"l", "long"},           {"m", "unsigned long"},
    {"x", "long long"},     {"y", "unsigned long long"}, {"n", "__int128"},
    {"o", "unsigned __int128"}, {"f", "float"},      {"d", "double"},
    {"e", "long double"},   {"g", "__float128"},     {"z", "..."},
    {"Dn", "decltype(nullptr)"}, {"Ds", "char16_t"}, {"Di", "char32_t"},
    {"Du", "char8_t"},
}};

// Integer literals the demangler writes as a number with a suffix; any other builtin type's
// literal is written as a cast, "(char)65".
constexpr std::array<Coded, 6> literal_suffixes = {{
    {"i", ""}, {"j", "u"}, {"l", "l"}, {"m", "ul"}, {"x", "ll"}, {"y", "ull"},
}};

// The library's abbreviations: those that name a template and those that name a type.
constexpr std::array<Coded, 2> standard_templates = {{{"Sa", "std::allocator"}, {"Sb", "std::basic_string"}}};
constexpr std::array<Coded, 4> standard_types = {
    {{"Ss", "std::string"}, {"Si", "std::istream"}, {"So", "std::ostream"}, {"Sd", "std::iostream"}}};

constexpr std::array<Coded, 49> operator_names = {{
    {"nw", "new"},  {"na", "new[]"}, {"dl", "delete"}, {"da", "delete[]"}, {"ps", "+"},   {"ng", "-"},
    {"ad", "&"},    {"de", "*"},     {"co", "~"},      {"pl", "+"},        {"mi", "-"},   {"ml", "*"},
    {"dv", "/"},    {"rm", "%"},     {"an", "&"},      {"or", "|"},        {"eo", "^"},   {"aS", "="},
    {"pL", "+="},   {"mI", "-="},    {"mL", "*="},     {"dV", "/="},       {"rM", "%="},  {"aN", "&="},
    {"oR", "|="},   {"eO", "^="},    {"ls", "<<"},     {"rs", ">>"},       {"lS", "<<="}, {"rS", ">>="},
    {"eq", "=="},   {"ne", "!="},    {"lt", "<"},      {"gt", ">"},        {"le", "<="},  {"ge", ">="},
    {"ss", "<=>"},  {"nt", "!"},     {"aa", "&&"},     {"oo", "||"},       {"pp", "++"},  {"mm", "--"},
    {"cm", ","},    {"pm", "->*"},   {"pt", "->"},     {"cl", "()"},       {"ix", "[]"},  {"qu", "?"},
    {"aw", "co_await"},
}};

// The entry of `table` whose code starts `rest`, taken from it. Every name passes through here
// many times: the first byte is compared on its own first.
template <std::size_t count>
const Coded* take_coded(std::string_view& rest, const std::array<Coded, count>& table) {
  if (rest.empty()) return nullptr;
  for (const Coded& each : table) {
    if (each.code[0] == rest[0] && take(rest, each.code)) return &each;
  }
  return nullptr;
}

// The marks and brackets the reading looks for among the text's last bytes: a name holding
// one could be taken for them. One look per byte of a name, since every name part passes here.
constexpr std::array<bool, 256> mark_bytes = [] {
  std::array<bool, 256> marks{};
  for (const char mark : std::string_view("()<>&*, ")) marks[static_cast<unsigned char>(mark)] = true;
  return marks;
}();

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
  if (std::ranges::any_of(name, [](char c) { return mark_bytes[static_cast<unsigned char>(c)]; })) return std::nullopt;
  rest.remove_prefix(digits + length);
  return name;
}

// The number of a substitution or template parameter: "_" is 0, "<base 36>_" one more than
// its value.
std::optional<std::size_t> take_sequence_number(std::string_view& rest) {
  std::size_t value = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && (is_digit(rest[digits]) || is_upper(rest[digits])) && digits < 4) {
    const char c = rest[digits];
    value = value * 36 + static_cast<std::size_t>(is_digit(c) ? c - '0' : c - 'A' + 10);
    ++digits;
  }
  if (digits >= rest.size() || rest[digits] != '_') return std::nullopt;
  rest.remove_prefix(digits + 1);
  return digits == 0 ? 0 : value + 1;
}

// Reads a mangled name from its start, writing its demangled text as the C++ runtime's
// demangler writes it. Text is written only where it is sure to stand in the whole text, so
// whatever was written when the reading stops at a form it does not know is a true start.
// Reading stops (a part returns false) at any such form.
class StartReader {
 public:
  StartReader(std::string_view mangled, std::string& text, std::size_t enough)
      : rest_(mangled), text_(text), enough_(text.size() + std::min(enough, std::size_t{1} << 30)) {}

  bool read_mangled_name() {
    if (!take(rest_, "_Z")) return false;
    if (const Coded* special = take_coded(rest_, special_types)) {
      text_.append(special->shown);
      return read_type() && rest_.empty();
    }
    if (const Coded* special = take_coded(rest_, special_names)) {
      text_.append(special->shown);
      return read_name_only() && rest_.empty();
    }
    if (take(rest_, "Th")) {
      if (!take_offset()) return false;
      text_.append("non-virtual thunk to ");
    } else if (take(rest_, "Tv")) {
      if (!take_offset() || !take_offset()) return false;
      text_.append("virtual thunk to ");
    }
    return read_encoding();
  }

 private:
  struct Span {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
  };
  // What reading a name found out about it.
  struct NameRead {
    bool read = false;
    bool has_return_type = false;  // a function template: its return type is written first
    std::string_view qualifiers;   // of a member function: " const", " &", ...
  };

  static constexpr std::array<Coded, 4> special_types = {
      {{"TV", "vtable for "}, {"TI", "typeinfo for "}, {"TS", "typeinfo name for "}, {"TT", "VTT for "}}};
  static constexpr std::array<Coded, 3> special_names = {
      {{"GV", "guard variable for "}, {"TW", "TLS wrapper function for "}, {"TH", "TLS init function for "}}};
  static constexpr std::array<Coded, 5> member_qualifiers = {
      {{"KR", " const &"}, {"KO", " const &&"}, {"K", " const"}, {"R", " &"}, {"O", " &&"}}};

  bool take_offset() {
    take(rest_, "n");
    const std::size_t digits = std::min(rest_.find_first_not_of("0123456789"), rest_.size());
    if (digits == 0 || digits == rest_.size() || rest_[digits] != '_') return false;
    rest_.remove_prefix(digits + 1);
    return true;
  }

  // A function: its name, the return type of a template, the parameters; data: its name.
  bool read_encoding() {
    const std::size_t start = text_.size();
    take(rest_, "L");  // internal linkage: not shown
    const NameRead name = read_name(true);
    if (!name.read) {
      text_.resize(start);  // a function template's name is written after its return type
      return false;
    }
    if (rest_.empty()) return append(name.qualifiers);  // data, its qualifiers after it as a function's
    if (rest_.starts_with('.')) return false;  // a clone's suffix, written after the name
    if (rest_.starts_with('J')) {  // a return type given by "J", written before the name
      text_.resize(start);
      return false;
    }
    arguments_ready_ = true;
    if (name.has_return_type && !read_return_type(start)) return false;
    return read_parameters() && append(name.qualifiers) && rest_.empty();
  }

  // The return type goes before the name already written from `name_start`, with a blank.
  bool read_return_type(std::size_t name_start) {
    const std::size_t type_start = text_.size();
    const bool read = read_type();
    if (!read) {
      text_.erase(name_start, type_start - name_start);
      return false;
    }
    text_.push_back(' ');
    std::rotate(text_.begin() + static_cast<std::ptrdiff_t>(name_start),
                text_.begin() + static_cast<std::ptrdiff_t>(type_start), text_.end());
    return true;
  }

  // A function's parameters to the end of the name, or a function type's to its "E".
  bool read_parameters(bool of_function_type = false) {
    text_.push_back('(');
    const auto more = [&](std::string_view after) {
      return of_function_type ? !after.starts_with('E') : !after.empty() && after[0] != '.';
    };
    // "v" alone stands for no parameters; with more after it the demangler writes it as "void".
    const bool none = rest_.starts_with('v') && !more(rest_.substr(1));
    if (none) rest_.remove_prefix(1);
    for (bool first = true; !none && !rest_.empty() && more(rest_); first = false) {
      if (rest_.starts_with("Dp")) return false;  // a pack expansion may stand for nothing
      if (!first) text_.append(", ");
      if (!read_type() || (!of_function_type && text_.size() >= enough_)) return false;
    }
    text_.push_back(')');
    return !of_function_type || take(rest_, "E");
  }

  // A name that is not a function's: member qualifiers there would be written after it, not
  // read.
  bool read_name_only() {
    const NameRead name = read_name(false);
    return name.read && !name.has_return_type && name.qualifiers.empty();
  }

  // A nested name ("N...E"), or one outside any scope, with template arguments or not.
  NameRead read_name(bool of_function) {
    if (take(rest_, "N")) {
      // Where a scope's reading stops, what follows (a substitution after its first part, say)
      // may stand in the demangler's text for all of the scope: none of it is kept.
      const std::size_t start = text_.size();
      const NameRead name = read_nested_name(of_function);
      if (!name.read) text_.resize(start);
      return name;
    }
    NameRead name;
    const std::size_t start = text_.size();
    if (rest_.starts_with('S') && !rest_.starts_with("St")) {
      // A substitution names a template here.
      if (!read_substitution() || !rest_.starts_with('I')) return name;
    } else {
      if (take(rest_, "St")) text_.append("std::");
      std::string_view plain_name;
      if (!read_unqualified_name(plain_name)) return name;
      if (!rest_.starts_with('I')) return {true, false, {}};
      if (!add_substitution(start)) return name;
    }
    if (!read_template_arguments(of_function)) return name;
    return {true, of_function, {}};
  }

  NameRead read_nested_name(bool of_function) {
    NameRead name;
    const std::size_t start = text_.size();
    if (const Coded* qualifiers = take_coded(rest_, member_qualifiers)) name.qualifiers = qualifiers->shown;
    bool any = false;
    std::string_view plain_name;  // the last, a constructor's name
    bool last_is_template = false;
    bool last_is_constructor = false;
    if (take(rest_, "St")) {
      text_.append("std");
      any = true;
    } else if (rest_.starts_with('S')) {
      if (!read_substitution()) return name;
      any = true;
    }
    while (!take(rest_, "E")) {
      if (rest_.empty()) return name;
      if (rest_[0] == 'I') {
        if (!any || last_is_template || !read_template_arguments(of_function)) return name;
        last_is_template = true;
      } else {
        if (any) text_.append("::");
        last_is_constructor = rest_[0] == 'C' || rest_[0] == 'D';
        if (!read_unqualified_name(plain_name)) return name;
        last_is_template = false;
      }
      any = true;
      if (!rest_.starts_with('E') && !add_substitution(start)) return name;
    }
    name.read = any;
    if (of_function && !last_is_template) argument_count_ = 0;
    // A constructor's template arguments would not bring a return type: not read.
    name.has_return_type = of_function && last_is_template;
    if (last_is_template && last_is_constructor) name.read = false;
    return name;
  }

  // A plain name (with its ABI tags), a constructor or destructor, an operator.
  // `plain_name` is the last plain name of the scope: a constructor there takes it.
  bool read_unqualified_name(std::string_view& plain_name) {
    if (rest_.empty()) return false;
    if (is_digit(rest_[0])) {
      const std::optional<std::string_view> name = take_source_name(rest_);
      if (!name) return false;
      // A constructor takes the name as it is shown, the anonymous namespace's too.
      plain_name = name->starts_with("_GLOBAL__N") ? std::string_view("(anonymous namespace)") : *name;
      text_.append(plain_name);
    } else if (!read_constructor(plain_name) && !read_operator(plain_name)) {
      return false;
    }
    return read_abi_tags();
  }

  bool read_constructor(std::string_view plain_name) {
    if (rest_.size() < 2 || plain_name.empty()) return false;
    const bool constructor = rest_[0] == 'C' && rest_[1] >= '1' && rest_[1] <= '3';
    const bool destructor = rest_[0] == 'D' && rest_[1] >= '0' && rest_[1] <= '2';
    if (!constructor && !destructor) return false;
    rest_.remove_prefix(2);
    if (destructor) text_.push_back('~');
    text_.append(plain_name);
    return true;
  }

  bool read_operator(std::string_view& plain_name) {
    const Coded* name = take_coded(rest_, operator_names);
    if (name == nullptr || rest_.starts_with('I')) return false;  // "operator< <...>" not read
    text_.append("operator");
    if (is_lower(name->shown[0])) text_.push_back(' ');
    text_.append(name->shown);
    plain_name = {};
    return true;
  }

  bool read_abi_tags() {
    while (take(rest_, "B")) {
      const std::optional<std::string_view> tag = take_source_name(rest_);
      if (!tag) return false;
      text_.append("[abi:").append(*tag).push_back(']');
    }
    return true;
  }

  // "I...E": the arguments between angle brackets; those of a function's name are kept for
  // its template parameters ("T_") in its return type and parameters.
  bool read_template_arguments(bool of_function) {
    if (!take(rest_, "I")) return false;
    text_.push_back('<');
    if (!read_argument_list(of_function)) return false;
    if (text_.back() == '>' && comma_taken_back_at_ != text_.size()) text_.push_back(' ');
    text_.push_back('>');
    return true;
  }

  // Arguments up to their "E", a comma between each two. An argument that writes nothing (an
  // empty pack) takes its comma back as the demangler does, which leaves the blank as the last
  // byte it wrote: a closing bracket right after that needs no blank of its own.
  bool read_argument_list(bool of_function) {
    std::size_t count = 0;
    for (bool first = true; !take(rest_, "E"); first = false) {
      // A pack that starts with a pack or an expansion might write nothing after its comma: not
      // read.
      if (rest_.empty() || rest_.starts_with("JJ") || rest_.starts_with("JDp") || rest_.starts_with("Dp")) return false;
      if (!first) text_.append(", ");
      std::size_t start = text_.size();
      const bool pack = rest_.starts_with('J');
      if (!read_template_argument()) return false;
      if (!first && text_.size() == start) {
        // With more arguments after it the demangler keeps that comma: "a, , b"; not read on.
        if (!rest_.starts_with('E')) return false;
        start -= 2;
        text_.resize(start);
        comma_taken_back_at_ = start;
      }
      if (of_function) {
        if (count == arguments_.size() || !keep(start, arguments_[count])) return false;
        argument_is_pack_[count] = pack;
        ++count;
      }
    }
    if (of_function) argument_count_ = count;
    return true;
  }

  bool read_template_argument() {
    if (take(rest_, "J")) return read_argument_list(false);  // a pack: its arguments in a row
    if (!take(rest_, "L")) return read_type();
    if (rest_.starts_with('_') || rest_.starts_with('Z')) return false;  // an external name
    const Coded* suffix = take_coded(rest_, literal_suffixes);
    const bool is_bool = suffix == nullptr && take(rest_, "b");
    if (suffix == nullptr && !is_bool) {
      text_.push_back('(');
      if (!read_type()) return false;
      text_.push_back(')');
    }
    const bool negative = take(rest_, "n");
    const std::size_t digits = std::min(rest_.find_first_not_of("0123456789"), rest_.size());
    if (digits == 0 || digits == rest_.size() || rest_[digits] != 'E') return false;
    const std::string_view value = rest_.substr(0, digits);
    rest_.remove_prefix(digits + 1);
    if (is_bool) {
      if (negative || (value != "0" && value != "1")) return false;
      text_.append(value == "1" ? "true" : "false");
      return true;
    }
    if (negative) text_.push_back('-');
    text_.append(value);
    if (suffix != nullptr) text_.append(suffix->shown);
    return true;
  }

  bool read_type() {
    if (rest_.empty() || depth_ == deepest_type) return false;
    bare_function_ = {};
    ++depth_;
    const bool read = read_type_within();
    --depth_;
    return read;
  }

  bool read_type_within() {
    const std::size_t start = text_.size();
    if (is_lower(rest_[0]) || rest_[0] == 'D') {
      const Coded* builtin = take_coded(rest_, builtin_types);
      return builtin != nullptr && append(builtin->shown);
    }
    switch (rest_[0]) {
      case 'P': return read_wrapped_type(start, "*");
      case 'R': return read_wrapped_type(start, "&");
      case 'O': return read_wrapped_type(start, "&&");
      case 'K': return read_wrapped_type(start, " const");
      case 'T': return read_template_parameter(start);
      case 'S': return read_substituted_type(start);
      case 'N': return read_name_only() && add_substitution(start);
      case 'F': return read_function_type(start);
      default: break;
    }
    if (!is_digit(rest_[0]) || !read_name_only()) return false;
    return add_substitution(start);
  }

  // A pointer, reference or const type: the type it applies to, then its mark. A function type
  // takes a pointer's or reference's mark inside, "void (*)(int)"; anything else written around
  // its type (a function made const, a pointer to a function pointer) is not read.
  bool read_wrapped_type(std::size_t start, std::string_view mark) {
    rest_.remove_prefix(1);
    // A reference written straight to a reference, or const to const: the demangler takes such
    // marks as one group ("RRRS_" is "&&", "KKl" one substitution), a form compilers do not
    // write; not read.
    if (mark.starts_with('&') && (rest_.starts_with('R') || rest_.starts_with('O'))) return false;
    if (mark == " const" && rest_.starts_with('K')) return false;
    if (!read_type()) return false;
    if (bare_function_.start == start && bare_function_.end == text_.size() && mark != " const") {
      text_.insert(bare_function_.parameters, std::string("(").append(mark).append(")"));
    } else if (text_.ends_with(')') && !text_.ends_with("decltype(nullptr)")) {
      text_.resize(start);
      return false;
    } else {
      append_wrapping_mark(mark);
    }
    return add_substitution(start);
  }

  // "F<return type><parameters>E", written "void (int)". Reading stops where the text written
  // would not start a pointer to it as well ("void (" does).
  bool read_function_type(std::size_t start) {
    rest_.remove_prefix(1);
    if (rest_.starts_with('Y') || !read_type()) return false;
    if (text_.ends_with(')') && !text_.ends_with("decltype(nullptr)")) {
      text_.resize(start);  // a function returning a function pointer is written around it
      return false;
    }
    text_.push_back(' ');
    const std::size_t parameters = text_.size();
    if (!read_parameters(true)) {
      text_.resize(std::min(text_.size(), parameters + 1));
      return false;
    }
    if (!add_substitution(start)) return false;
    // Taken by the pointer or reference to it that this type is read for, if any.
    bare_function_ = {start, parameters, text_.size()};
    return true;
  }

  // A reference to a reference collapses as in C++ ("&&" only when both are), and a const
  // type made const stays as it is.
  void append_wrapping_mark(std::string_view mark) {
    if (mark == " const" && text_.ends_with(mark)) return;
    const bool reference = mark.starts_with('&');
    if (!reference || !text_.ends_with('&')) {
      text_.append(mark);
    } else if (mark == "&" && text_.ends_with("&&")) {
      text_.pop_back();
    }
  }

  bool read_template_parameter(std::size_t start) {
    rest_.remove_prefix(1);
    const std::optional<std::size_t> number = take_sequence_number(rest_);
    if (!number || !arguments_ready_ || *number >= argument_count_ || rest_.starts_with('I')) return false;
    // A pack named outside an expansion is written by the demangler as its first element alone.
    if (argument_is_pack_[*number]) return false;
    return append_kept(arguments_[*number]) && add_substitution(start);
  }

  bool read_substituted_type(std::size_t start) {
    if (take(rest_, "St")) {
      text_.append("std::");
      std::string_view plain_name;
      if (!read_unqualified_name(plain_name)) return false;
      if (!rest_.starts_with('I')) return add_substitution(start);
      return add_substitution(start) && read_template_arguments(false) && add_substitution(start);
    }
    if (const Coded* type = take_coded(rest_, standard_types)) {
      text_.append(type->shown);
      return !rest_.starts_with('I');
    }
    if (!read_substitution()) return false;
    if (!rest_.starts_with('I')) return true;
    return read_template_arguments(false) && add_substitution(start);
  }

  // "S_", "S<n>_" or an abbreviation naming a template, written out.
  bool read_substitution() {
    if (const Coded* name = take_coded(rest_, standard_templates)) return append(name->shown);
    if (!take(rest_, "S") || rest_.empty() || is_lower(rest_[0])) return false;
    const std::optional<std::size_t> number = take_sequence_number(rest_);
    if (!number || *number >= substitution_count_) return false;
    return append_kept(substitutions_[*number]);
  }

  // What was written from `start` on becomes the next substitution.
  bool add_substitution(std::size_t start) {
    if (substitution_count_ == substitutions_.size()) return false;
    return keep(start, substitutions_[substitution_count_++]);
  }

  bool keep(std::size_t start, Span& kept) {
    const std::size_t length = text_.size() - start;
    if (length > kept_text_.size() - kept_used_) return false;
    std::copy_n(text_.data() + start, length, kept_text_.data() + kept_used_);
    kept = {static_cast<std::uint32_t>(kept_used_), static_cast<std::uint32_t>(length)};
    kept_used_ += length;
    return true;
  }

  bool append_kept(Span kept) {
    text_.append(kept_text_.data() + kept.start, kept.length);
    return true;
  }

  bool append(std::string_view more) {
    text_.append(more);
    return true;
  }

  std::string_view rest_;
  std::string& text_;
  int depth_ = 0;  // of types being read within each other
  // The last function type read: where it starts, where its parameters start, where it ends.
  struct FunctionType {
    std::size_t start = std::string::npos;
    std::size_t parameters = 0;
    std::size_t end = 0;
  };
  FunctionType bare_function_;
  std::size_t comma_taken_back_at_ = std::string::npos;  // the text's length then
  std::size_t enough_;  // the text's length at which reading stops after a parameter
  // Each entry is written before it is read.
  std::array<Span, most_substitutions> substitutions_;
  std::size_t substitution_count_ = 0;
  std::array<Span, most_template_arguments> arguments_;
  std::array<bool, most_template_arguments> argument_is_pack_{};
  std::size_t argument_count_ = 0;
  bool arguments_ready_ = false;  // the function's name is read: "T_" means its arguments
  std::array<char, kept_text_bytes> kept_text_;
  std::size_t kept_used_ = 0;
};

}  // namespace

bool append_demangled_start(std::string_view mangled, std::string& text, std::size_t enough) {
  return StartReader(mangled, text, enough).read_mangled_name();
}

}  // namespace vorn
