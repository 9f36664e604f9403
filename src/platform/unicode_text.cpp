/*
 * Classifies code points for a terminal that draws in cells: how many cells each takes, which must
 * never be sent, and what glyph a screen cell shows. Two sorted tables of inclusive ranges drive
 * it. Any code point is looked up in them by binary search, and for the basic plane they are
 * flattened once into own_cells_in_basic_plane, one byte of 0, 1 or 2 cells per code point. The
 * UTF-8 helpers decode through decode_utf8 and turn anything that cannot be shown into the
 * replacement character.
 */
#include "platform/unicode_text.h"

#include <algorithm>
#include <array>

#include "platform/cp866_unicode.h"

namespace vorn {
namespace {

// Inclusive bounds; each table keeps its ranges ascending and apart, as the static_asserts check.
struct CodeRange {
  char32_t first;
  char32_t last;
};

// Characters a terminal draws two cells wide: the East Asian wide and fullwidth ranges and the
// emoji drawn as pictures.
constexpr std::array<CodeRange, 79> wide_ranges = {{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x3029},   {0x302E, 0x303E},   {0x3041, 0x3098},   {0x309B, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C},
    {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x20000, 0x3FFFD},
}};

// Characters that take no cell of their own (combining marks, joiners, variation selectors)
// or turn the direction of the text around them; none of them may reach the terminal.
constexpr std::array<CodeRange, 32> unshown_ranges = {{
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x061C, 0x061C},   {0x064B, 0x065F},
    {0x0670, 0x0670},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1160, 0x11FF},
    {0x180E, 0x180E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200B, 0x200F},   {0x2028, 0x202E},
    {0x2060, 0x206F},   {0x20D0, 0x20FF},   {0x302A, 0x302D},   {0x3099, 0x309A},   {0xD800, 0xDFFF},   {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x1D167, 0x1D169}, {0x1D173, 0x1D182},
    {0xE0000, 0xE0FFF},
}};

template <std::size_t N>
bool in_ranges(const std::array<CodeRange, N>& ranges, char32_t code) {
  // Finds the first range whose last is at least `code`, then checks that `code` is not below its
  // first. Example: 0x302B finds {0x302E, 0x303E} and is below 0x302E, so it is not wide; it lies
  // in unshown_ranges instead.
  const auto found = std::ranges::lower_bound(ranges, code, {}, &CodeRange::last);
  return found != ranges.end() && found->first <= code;
}

// The binary search in in_ranges is only right for ranges that are well formed and strictly
// ascending.
constexpr bool sorted_and_apart(std::span<const CodeRange> ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].first > ranges[i].last || (i > 0 && ranges[i - 1].last >= ranges[i].first)) return false;
  }
  return true;
}
static_assert(sorted_and_apart(wide_ranges));
static_assert(sorted_and_apart(unshown_ranges));

bool is_wide(char32_t code) { return code >= 0x1100 && in_ranges(wide_ranges, code); }

template <std::size_t N>
void fill_basic_plane_ranges(std::array<std::uint8_t, basic_plane_size>& cells, const std::array<CodeRange, N>& ranges,
                             std::uint8_t value) {
  for (const CodeRange& range : ranges) {
    // Sorted ranges let the first range that starts beyond the plane end the loop; a range
    // crossing the edge is cut at basic_plane_size - 1.
    if (range.first >= basic_plane_size) break;
    const char32_t last = std::min<char32_t>(range.last, basic_plane_size - 1);
    std::fill(cells.begin() + range.first, cells.begin() + last + 1, value);
  }
}

// Filled range by range, so building it costs a few microseconds at start-up.
std::array<std::uint8_t, basic_plane_size> own_cells_table() {
  std::array<std::uint8_t, basic_plane_size> cells{};
  cells.fill(1);
  // Control characters (C0, DEL and C1) show as U+FFFD.
  std::fill(cells.begin(), cells.begin() + 0x20, 0);
  std::fill(cells.begin() + 0x7F, cells.begin() + 0xA0, 0);
  fill_basic_plane_ranges(cells, wide_ranges, 2);
  // Filled after the wide ranges, so a code point listed in both tables would end up 0.
  fill_basic_plane_ranges(cells, unshown_ranges, 0);
  return cells;
}

}  // namespace

const std::array<std::uint8_t, basic_plane_size> own_cells_in_basic_plane = own_cells_table();

Utf8Char read_utf8(std::string_view in) {
  const Utf8Decoded read = decode_utf8(std::span(reinterpret_cast<const std::uint8_t*>(in.data()), in.size()));
  // An incomplete sequence gives -1 with length 0, meaning more bytes are needed; an invalid one
  // gives -1 with the length the decoder consumed.
  switch (read.status) {
    case Utf8Status::valid:
      return {static_cast<std::int32_t>(read.code), read.length};
    case Utf8Status::incomplete:
      return {-1, 0};
    case Utf8Status::invalid:
      break;
  }
  return {-1, read.length};
}

bool takes_no_cell(char32_t code) { return code >= 0x300 && in_ranges(unshown_ranges, code); }

int character_cells(char32_t code) { return is_wide(code) ? 2 : 1; }

char32_t visible_character(char32_t code) {
  if (code >= 0x20 && code < 0x7F) return code;
  // Controls, DEL, C1 and values above U+10FFFF become the replacement character, and so do
  // unshown characters, so a combining mark never reaches the terminal alone.
  if (code < 0x20 || (code >= 0x7F && code < 0xA0) || code > 0x10FFFF) return replacement_character;
  return takes_no_cell(code) ? replacement_character : code;
}

char32_t cell_glyph(std::span<const ScreenCell> row, std::size_t column) {
  const char32_t code = row[column].character;
  // A tail shows nothing only behind a wide character; a stray tail is drawn as a space.
  if (code == wide_tail) {
    const bool covered = column > 0 && is_wide(row[column - 1].character);
    return covered ? wide_tail : U' ';
  }
  if (code >= 0x20 && code < 0x7F) return code;
  // A wide character whose tail is not in the next cell is drawn as a space, so it never spills
  // into a cell it does not own.
  if (is_wide(code)) return column + 1 < row.size() && row[column + 1].character == wide_tail ? code : U' ';
  return visible_character(code);
}

std::string visible_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Char read = read_utf8(text);
    // Length 0 means the text ends inside a sequence; the rest is then taken as one replacement
    // character, so the loop always ends.
    const std::size_t used = read.length == 0 ? text.size() : read.length;
    append_utf8(out, read.code < 0 ? replacement_character : visible_character(static_cast<char32_t>(read.code)));
    text.remove_prefix(used);
  }
  return out;
}

}  // namespace vorn
