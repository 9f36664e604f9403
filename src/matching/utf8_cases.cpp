#include "matching/utf8_cases.h"

namespace vorn {

namespace {

// The two-byte codes the table covers: lead bytes C2 to D3.
constexpr char16_t first_code = 0x80;
constexpr char16_t last_code = 0x4FF;

bool covered(char16_t code) { return code >= first_code && code <= last_code; }

// Runs of letters whose capitals lie at one distance: first, last, step between letters, and
// the distance to the capital. Generated from the simple case mappings of the Unicode data,
// closed over upper and lower case, with the capitals as the folded form.
struct CaseRun {
  char16_t first;
  char16_t last;
  int step;
  int distance;
};

constexpr std::array<CaseRun, 40> case_runs = {{
    {0x00B5, 0x00B5, 1, 743},   // µ
    {0x00E0, 0x00F6, 1, -32},   // à-ö
    {0x00F8, 0x00FE, 1, -32},   // ø-þ
    {0x00FF, 0x00FF, 1, 121},   // ÿ
    {0x0101, 0x012F, 2, -1},    // ā-į
    {0x0133, 0x0137, 2, -1},    // ĳ-ķ
    {0x013A, 0x0148, 2, -1},    // ĺ-ň
    {0x014B, 0x0177, 2, -1},    // ŋ-ŷ
    {0x017A, 0x017E, 2, -1},    // ź-ž
    {0x0371, 0x0373, 2, -1},    // ͱ-ͳ
    {0x0377, 0x0377, 1, -1},    // ͷ
    {0x037B, 0x037D, 1, 130},   // ͻ-ͽ
    {0x03AC, 0x03AC, 1, -38},   // ά
    {0x03AD, 0x03AF, 1, -37},   // έ-ί
    {0x03B1, 0x03C1, 1, -32},   // α-ρ
    {0x03C2, 0x03C2, 1, -31},   // ς
    {0x03C3, 0x03CB, 1, -32},   // σ-ϋ
    {0x03CC, 0x03CC, 1, -64},   // ό
    {0x03CD, 0x03CE, 1, -63},   // ύ-ώ
    {0x03D0, 0x03D0, 1, -62},   // ϐ
    {0x03D1, 0x03D1, 1, -57},   // ϑ
    {0x03D5, 0x03D5, 1, -47},   // ϕ
    {0x03D6, 0x03D6, 1, -54},   // ϖ
    {0x03D7, 0x03D7, 1, -8},    // ϗ
    {0x03D9, 0x03EF, 2, -1},    // ϙ-ϯ
    {0x03F0, 0x03F0, 1, -86},   // ϰ
    {0x03F1, 0x03F1, 1, -80},   // ϱ
    {0x03F2, 0x03F2, 1, 7},     // ϲ
    {0x03F3, 0x03F3, 1, -116},  // ϳ
    {0x03F4, 0x03F4, 1, -92},   // ϴ
    {0x03F5, 0x03F5, 1, -96},   // ϵ
    {0x03F8, 0x03F8, 1, -1},    // ϸ
    {0x03FB, 0x03FB, 1, -1},    // ϻ
    {0x0430, 0x044F, 1, -32},   // а-я
    {0x0450, 0x045F, 1, -80},   // ѐ-џ
    {0x0461, 0x0481, 2, -1},    // ѡ-ҁ
    {0x048B, 0x04BF, 2, -1},    // ҋ-ҿ
    {0x04C2, 0x04CE, 2, -1},    // ӂ-ӎ
    {0x04CF, 0x04CF, 1, -15},   // ӏ
    {0x04D1, 0x04FF, 2, -1},    // ӑ-ӿ
}};

constexpr std::array<char16_t, last_code - first_code + 1> capitals = [] {
  std::array<char16_t, last_code - first_code + 1> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char16_t>(first_code + i);
  for (const CaseRun& run : case_runs) {
    for (int code = run.first; code <= run.last; code += run.step) {
      table[static_cast<std::size_t>(code - first_code)] = static_cast<char16_t>(code + run.distance);
    }
  }
  return table;
}();

std::array<std::uint8_t, 2> two_byte_form(char16_t code) {
  return {static_cast<std::uint8_t>(0xC0 | code >> 6), static_cast<std::uint8_t>(0x80 | (code & 0x3F))};
}

}  // namespace

char16_t utf8_capital(char16_t code) { return covered(code) ? capitals[code - first_code] : code; }

CaseForms utf8_case_forms(std::uint8_t lead, std::uint8_t trail) {
  CaseForms cases;
  cases.forms[0] = {lead, trail};
  cases.count = 1;
  if ((trail & 0xC0) != 0x80) return cases;
  const auto code = static_cast<char16_t>((lead & 0x1F) << 6 | (trail & 0x3F));
  if ((lead & 0xE0) != 0xC0 || !covered(code)) return cases;
  const char16_t capital = utf8_capital(code);
  for (char16_t other = first_code; other <= last_code && cases.count < cases.forms.size(); ++other) {
    if (other != code && utf8_capital(other) == capital) cases.forms[cases.count++] = two_byte_form(other);
  }
  return cases;
}

}  // namespace vorn
