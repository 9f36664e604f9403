#include "exe/header_labels.h"

#include <algorithm>
#include <utility>

namespace vorn {

namespace {

// The labels the header views show; every other number of the table is empty.
constexpr std::array<std::pair<std::size_t, std::string_view>, 18> known_labels = {{
    {1, "Signature"},
    {2, "Bytes on last page"},
    {3, "Pages in file"},
    {4, "Relocations count"},
    {5, "Paragraphs in header"},
    {6, "Minimum memory"},
    {7, "Maximum memory"},
    {8, "SS:SP setting"},
    {9, "Checksum"},
    {10, "CS:IP setting"},
    {12, "Relocations table address"},
    {13, "Overlay number"},
    {14, "Overlay length"},
    {15, "NewExe offset"},
    {16, "Entry point"},
    {89, "Machine"},
    {90, "Count of sections"},
    {98, "Size of code"},
}};

// Every slot starts as the empty text, so any index below header_label_count has a text. An index
// in known_labels at or past that count is out of range, and constant evaluation then fails at
// compile time.
constexpr auto label_table = [] {
  std::array<std::string_view, header_label_count> labels{};
  labels.fill("");
  for (const auto& [index, text] : known_labels) labels[index] = text;
  return labels;
}();

constexpr std::array<std::pair<std::uint16_t, std::string_view>, 29> machines = {{
    {0x014C, "Intel386"},  {0x014D, "Intel486"}, {0x014E, "Pentium"},  {0x0162, "MIPS-I"},
    {0x0163, "MIPS-II"},   {0x0166, "MIPS-III"}, {0x0168, "MIPS-IV"},  {0x0169, "WCEMIPSV2"},
    {0x0184, "ALPHA"},     {0x01A2, "SH3"},      {0x01A3, "SH3DSP"},   {0x01A4, "SH3E"},
    {0x01A6, "SH4"},       {0x01A8, "SH5"},      {0x01C0, "ARM"},      {0x01C2, "THUMB"},
    {0x01D3, "AM33"},      {0x01F0, "PPC"},      {0x01F1, "PPCFP"},    {0x0200, "IA64"},
    {0x0266, "MIPS16"},    {0x0268, "M68K"},     {0x0284, "ALPHA64"},  {0x0366, "MIPSFPU"},
    {0x0466, "MIPSFPU16"}, {0x0520, "TRICORE"},  {0x0601, "MPPC"},     {0x8664, "AMD64"},
    {0x9041, "M32R"},
}};

}  // namespace

std::string_view header_label(std::size_t index) { return index < label_table.size() ? label_table[index] : ""; }

std::string_view machine_name(std::uint16_t machine) {
  // A linear search on each pair's first member. If a value were listed twice, the first entry
  // would win.
  const auto found = std::ranges::find(machines, machine, &std::pair<std::uint16_t, std::string_view>::first);
  return found != machines.end() ? found->second : "???";
}

}  // namespace vorn
