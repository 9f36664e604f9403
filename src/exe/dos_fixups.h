// DOS relocations: the file offsets of the bytes that the DOS loader patches, one sorted table
// per MZ image, and the question the Hex and Decode views ask for every byte they draw.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "exe/image_source.h"
#include "exe/mz_header.h"

namespace vorn {

struct FixupTable {
  std::uint64_t first = 0;  // smallest patched byte offset
  std::uint64_t last = 0;   // largest patched byte offset
  std::vector<std::uint32_t> offsets;  // ascending, both bytes of every patched word
};

// Every table of the open file; the newest one answers first.
class FixupTables {
 public:
  // At most this many offsets over all tables: a file whose images' headers overlap could
  // otherwise ask for far more memory than it has bytes.
  static constexpr std::size_t offset_budget = std::size_t{1} << 20;

  bool is_fixup_byte(std::uint64_t offset) const;
  void add(FixupTable table);
  std::size_t offset_count() const { return offset_count_; }
  std::span<const FixupTable> tables() const { return tables_; }  // oldest first
  bool empty() const { return tables_.empty(); }
  // Set once a table did not fit the budget: later tables are not loaded either.
  bool exhausted = false;

 private:
  std::vector<FixupTable> tables_;
  std::size_t offset_count_ = 0;
};

// The table of one image from its relocation entries (4 bytes each: offset, segment) for a
// load module starting at `load_module_start`. An overlay (non-zero overlay number) is based
// at the smallest segment its entries use.
FixupTable make_fixup_table(std::span<const std::uint8_t> entries, std::uint32_t load_module_start,
                            bool overlay);

// Reads the relocations of the header at `header_offset` and adds their table. A table that
// runs past the file or out of the header is skipped silently; a read error is reported, and
// so is the first table over the budget.
void load_dos_relocations(ByteSource& source, std::uint64_t header_offset, const MzHeader& header,
                          std::uint32_t load_module_start, FixupTables& tables, DetectionNotices& notices);

}  // namespace vorn
