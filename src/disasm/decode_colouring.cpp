#include "disasm/decode_colouring.h"

#include <algorithm>
#include <array>

#include "records/settings.h"
#include "disasm/register_names.h"
#include "matching/skip_search.h"

namespace vorn {
namespace {

constexpr char cut_mark = 0x1A;
constexpr char arrow_up = 0x18;
constexpr char arrow_down = 0x19;
constexpr std::string_view name_punctuation = "&?_$@\\`'~\x7F";
constexpr std::string_view register_ends = " ,-+]*";
constexpr std::string_view size_letters = "bwdqtf";

constexpr std::array<std::string_view, 6> segment_registers = {"es", "cs", "ss", "ds", "fs", "gs"};

// A plain loop: the sets are a few characters, asked about for every character coloured.
bool contains(std::string_view set, char c) { return c != 0 && std::ranges::any_of(set, [c](char member) { return member == c; }); }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_name_start(char c) { return is_letter(c) || contains(name_punctuation, c); }

// One line being coloured: reads past the end give NUL.
class LinePainter {
 public:
  LinePainter(std::string_view text, std::span<std::uint8_t> attributes) : text_(text), attributes_(attributes) {}

  char at(std::size_t p) const { return p < text_.size() ? text_[p] : '\0'; }
  bool blank_or_end(std::size_t p) const { return at(p) == ' ' || at(p) == '\0'; }
  std::size_t size() const { return text_.size(); }
  bool starts_with(std::size_t p, std::string_view word) const {
    return p <= text_.size() && text_.substr(p).starts_with(word);
  }
  void paint(std::size_t from, std::size_t to, int palette) {
    const std::size_t end = std::min({to, text_.size(), attributes_.size()});
    for (std::size_t p = from; p < end; ++p) attributes_[p] = palette_colour(palette);
  }

  bool is_name_char(std::size_t p) const {
    const char c = at(p);
    if (c == ':') return !blank_or_end(p + 1);
    return is_name_start(c) || is_digit(c) || c == '.';
  }
  std::size_t name_end(std::size_t p) const {
    while (is_name_char(p)) ++p;
    return p;
  }
  // The end of the register name at p, or p when there is none: a name counts only before
  // one of " ,-+]*" or the end of the text.
  std::size_t register_end(std::size_t p) const {
    std::size_t end = p;
    while (end < text_.size() && !contains(register_ends, text_[end])) ++end;
    const std::string_view word = text_.substr(p, end - p);
    return is_register_name(word) && end > p ? end : p;
  }
  bool is_marker(std::size_t p) const {
    return at(p) == ' ' && at(p + 1) == '-' && at(p + 2) == '-' && (at(p + 3) == arrow_up || at(p + 3) == arrow_down) &&
           at(p + 4) != '\0';
  }
  std::size_t next_marker(std::size_t p) const {
    while (p < text_.size() && !is_marker(p)) ++p;
    return p;
  }

 private:
  std::string_view text_;
  std::span<std::uint8_t> attributes_;
};

namespace colour {
constexpr int mnemonic = palette_index::decode_first;
constexpr int number = palette_index::decode_first + 1;
constexpr int memory = palette_index::decode_first + 2;
constexpr int name = palette_index::decode_first + 3;
constexpr int reg = palette_index::decode_first + 4;
constexpr int quote = palette_index::decode_first + 5;
constexpr int ret = palette_index::decode_first + 6;
constexpr int label = palette_index::jump_label;
}  // namespace colour

void colour_leading_name(LinePainter& line) {
  const char first = line.at(1);
  if (is_name_start(first) || (first == ':' && !line.blank_or_end(2))) line.paint(1, line.name_end(1), colour::name);
}

// The mnemonic, and the word after it inside the field (a repeat prefix and its string
// instruction); returns where the operands start.
std::size_t colour_mnemonic(LinePainter& line, std::size_t column) {
  std::size_t p = column;
  if (line.starts_with(column, "ret") || line.starts_with(column, "iret")) {
    while (is_letter(line.at(p))) ++p;
    line.paint(column, p, colour::ret);
  } else {
    while (!line.blank_or_end(p)) ++p;
    line.paint(column, p, colour::mnemonic);
    std::size_t word = p;
    while (line.at(word) == ' ') ++word;
    if (word < column + mnemonic_field_width && !contains("-.;", line.at(word)) && line.at(word) != '\0') {
      p = word;
      while (!line.blank_or_end(p)) ++p;
      line.paint(word, p, colour::mnemonic);
    }
  }
  // On to the operands (after the one blank that follows words reaching past the field), but
  // not past the start of a comment.
  const std::size_t field_end = p >= column + mnemonic_field_width ? p + 1 : column + mnemonic_field_width;
  while (p < field_end && line.at(p) != '\0' && !(line.at(p) == ' ' && line.at(p + 1) == ';')) ++p;
  return p;
}

// A memory operand from p: up to and including ']', names inside in the name colour.
std::size_t colour_memory(LinePainter& line, std::size_t p) {
  std::size_t end = p;
  while (end < line.size() && line.at(end) != ']') ++end;
  end = std::min(end + 1, line.size());
  line.paint(p, end, colour::memory);
  for (std::size_t q = p + 1; q < end; ++q) {
    if (!contains("[+-", line.at(q - 1)) || !is_name_start(line.at(q)) || line.register_end(q) != q) continue;
    const std::size_t name_end = std::min(line.name_end(q), end);
    line.paint(q, name_end, colour::name);
    q = name_end;
  }
  return end;
}

bool starts_memory(const LinePainter& line, std::size_t p) {
  if (line.at(p) == '[') return true;
  const auto segment = [&line, p](std::string_view name) { return line.starts_with(p, name); };
  return std::ranges::any_of(segment_registers, segment) && line.at(p + 2) == ':' && line.at(p + 3) == '[';
}

// The length of the size mark at p, or 0.
std::size_t size_mark_length(const LinePainter& line, std::size_t p) {
  if (line.starts_with(p, "dq,")) return 3;
  if (contains(size_letters, line.at(p)) && line.at(p + 1) == ',') return 2;
  if (line.at(p) == '*') return line.at(p + 1) == '\0' ? 1 : 2;
  return 0;
}

// One operand step from p; returns the position after what it took (always beyond p).
std::size_t colour_operand_step(LinePainter& line, std::size_t p) {
  const char c = line.at(p);
  if (is_digit(c) || c == '.' || c == '`' || (c == '-' && is_digit(line.at(p + 1)))) {
    std::size_t end = p + 1;
    while (is_hex_digit(line.at(end)) || line.at(end) == ':') ++end;
    line.paint(p, end, colour::number);
    return end;
  }
  if (starts_memory(line, p)) return colour_memory(line, p);
  if (const std::size_t mark = size_mark_length(line, p); mark > 0) {
    line.paint(p, p + mark, colour::memory);
    return p + mark;
  }
  if (const std::size_t end = line.register_end(p); end > p) {
    line.paint(p, end, colour::reg);
    return end;
  }
  if (is_name_start(c)) {
    std::size_t end = p;
    while (!line.blank_or_end(end) && line.at(end) != ',' && line.at(end) != cut_mark) ++end;
    line.paint(p, end, colour::name);
    return end;
  }
  if (c == '<') {
    std::size_t end = p;
    while (end < line.size() && line.at(end) != '>') ++end;
    return std::min(end + 1, line.size());
  }
  return p + 1;
}

// After each operand step: a comment (its quoted characters coloured), then the markers of
// jump labels. Returns false where the colouring ends.
bool colour_after_step(LinePainter& line, std::size_t& p) {
  if (line.at(p) == ' ' && line.at(p + 1) == ';') {
    p += 2;
    if (line.at(p) != '\'') return false;  // other comments keep their colour
    const std::size_t end = line.next_marker(p);
    line.paint(p, end, colour::quote);
    p = end;
  }
  while (line.is_marker(p)) {
    line.paint(p + 4, p + 5, colour::label);
    p += 5;
  }
  return !line.blank_or_end(p) && line.at(p) != ';';
}

struct Highlight {
  SkipPattern pattern;
  bool active = false;
};

Highlight highlight;

}  // namespace

void colour_decode_line(std::string_view text, std::span<std::uint8_t> attributes, int mnemonic_column) {
  if (!is_on(settings.decode_colouring)) return;
  LinePainter line(text, attributes);
  colour_leading_name(line);
  const auto column = static_cast<std::size_t>(mnemonic_column);
  if (column >= text.size()) return;
  std::size_t p = colour_mnemonic(line, column);
  while (colour_after_step(line, p)) p = colour_operand_step(line, p);
}

void set_decode_highlight(std::string_view text) {
  highlight.active = !text.empty();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  bm_prepare(highlight.pattern, std::span(bytes, text.size()), identity_compare);
}

void highlight_decode_line(std::string_view text, std::span<std::uint8_t> attributes, int mnemonic_column) {
  if (!highlight.active) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t length = highlight.pattern.length;
  const std::uint8_t background = palette_colour(palette_index::decode_highlight) & 0xF0;
  std::size_t p = static_cast<std::size_t>(mnemonic_column);
  while (p < text.size()) {
    const std::optional<std::size_t> hit = bm_find(highlight.pattern, std::span(bytes + p, text.size() - p));
    if (!hit) return;
    const std::size_t end = std::min({p + *hit + length, text.size(), attributes.size()});
    for (std::size_t q = p + *hit; q < end; ++q) attributes[q] = static_cast<std::uint8_t>((attributes[q] & 0x0F) | background);
    p += *hit + length;
  }
}

}  // namespace vorn
