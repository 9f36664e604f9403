/*
 * Turns the relocation entries of MZ headers into sorted tables of patched byte offsets and
 * answers whether a file byte is one of them. load_dos_relocations first checks that the table
 * lies within the file and the header and that the offset budget allows it. It then reads the
 * entries and hands them to make_fixup_table. FixupTables keeps the tables and the running offset
 * count that the budget is checked against.
 */
#include "exe/dos_fixups.h"

#include <algorithm>
#include <limits>

#include "exe/byte_fields.h"

namespace vorn {

namespace {

constexpr std::size_t entry_size = 4;

// The smallest segment word among the entries. With no whole entry it stays 0xFFFF, which is
// harmless because the loop in make_fixup_table then adds nothing.
std::uint16_t base_segment(std::span<const std::uint8_t> entries) {
  std::uint16_t smallest = std::numeric_limits<std::uint16_t>::max();
  for (std::size_t at = 0; at + entry_size <= entries.size(); at += entry_size)
    smallest = std::min(smallest, word_field(entries, at + 2));
  return smallest;
}

// The relocation table lies inside the file and inside the header's paragraphs.
bool table_is_usable(std::uint64_t header_offset, const MzHeader& header, std::uint64_t file_size) {
  const std::uint64_t table_bytes = std::uint64_t{header.relocation_count} * entry_size;
  if (header_offset + header.relocation_table + table_bytes >= file_size) return false;
  // Needs a non-zero count, which the caller checks, since table_bytes - 1 would otherwise wrap.
  // Example: a table at 0x1C with 3 entries ends at byte 0x27, in paragraph 2, so the header needs
  // at least 3 paragraphs.
  return (header.relocation_table + table_bytes - 1) / 16 < header.header_paragraphs;
}

}  // namespace

bool FixupTables::is_fixup_byte(std::uint64_t offset) const {
  for (auto table = tables_.rbegin(); table != tables_.rend(); ++table) {
    // Only the newest table whose first..last range covers the offset is searched. Its answer
    // stands even when an older table also covers that offset.
    if (offset < table->first || offset > table->last) continue;
    return std::binary_search(table->offsets.begin(), table->offsets.end(), static_cast<std::uint32_t>(offset));
  }
  return false;
}

void FixupTables::add(FixupTable table) {
  offset_count_ += table.offsets.size();
  tables_.push_back(std::move(table));
}

FixupTable make_fixup_table(std::span<const std::uint8_t> entries, std::uint32_t load_module_start, bool overlay) {
  const std::uint16_t base = overlay ? base_segment(entries) : std::uint16_t{0};
  FixupTable table;
  table.offsets.reserve(entries.size() / entry_size * 2);
  bool ascending = true;
  for (std::size_t at = 0; at + entry_size <= entries.size(); at += entry_size) {
    const std::uint32_t offset = word_field(entries, at);
    const std::uint32_t segment = word_field(entries, at + 2);
    // Example: start 0x200, segment 0x10, base 0 and offset 4 give 0x200 + 0x100 + 4 = 0x304,
    // recorded together with 0x305 for the word's high byte. The sum wraps in 32 bits.
    const std::uint32_t patched = load_module_start + (segment - base) * 16 + offset;
    if (!table.offsets.empty() && patched <= table.offsets.back()) ascending = false;
    table.offsets.push_back(patched);
    table.offsets.push_back(patched + 1);
    // A patched value of 0xFFFFFFFF makes its high byte wrap to 0, which breaks the order even
    // when the entries ascend.
    if (patched + 1 == 0) ascending = false;
  }
  // Sorts only when needed, since the binary search in is_fixup_byte and the first/last range both
  // rely on ascending order.
  if (!ascending) std::sort(table.offsets.begin(), table.offsets.end());
  if (!table.offsets.empty()) {
    table.first = table.offsets.front();
    table.last = table.offsets.back();
  }
  return table;
}

void load_dos_relocations(ByteSource& source, std::uint64_t header_offset, const MzHeader& header,
                          std::uint32_t load_module_start, FixupTables& tables, DetectionNotices& notices) {
  if (tables.exhausted || header.relocation_count == 0 || !table_is_usable(header_offset, header, source.size())) return;
  const std::size_t count = header.relocation_count;
  // Each entry adds two offsets. The first table over the budget sets exhausted, so later calls
  // return at once and the message appears only once.
  if (tables.offset_count() + 2 * count > FixupTables::offset_budget) {
    tables.exhausted = true;
    notices.message("Fixups: not enough memory");
    return;
  }
  notices.busy(true);
  std::vector<std::uint8_t> entries(count * entry_size);
  // busy is cleared on the error path as well as after the table is added.
  if (source.read(header_offset + header.relocation_table, entries) < 0) {
    notices.busy(false);
    notices.message("Fixups: Read error");
    return;
  }
  tables.add(make_fixup_table(entries, load_module_start, header.overlay_number != 0));
  notices.busy(false);
}

}  // namespace vorn
