/*
 * Builds DOS and PE executables byte by byte for the format tests. Every field goes through
 * put_u16, put_u32, put_u64 or put_text, which grow the vector with zeros before writing, so a
 * layout may point fields past the current end. build_pe calls build_mz for its DOS stub and then
 * writes the PE headers, the section table and each section's name over that image. typical_pe
 * only fills in a PeLayout for build_pe to turn into bytes.
 */
#include "exe_fixtures.h"

#include <algorithm>

namespace vorn::testing {

namespace {

// Grows the vector with zero bytes when it is shorter than `size`; it never shrinks it.
void ensure(std::vector<std::uint8_t>& bytes, std::size_t size) {
  if (bytes.size() < size) bytes.resize(size);
}

}  // namespace

// Writes the low byte first, so 0x1234 becomes 34 12.
void put_u16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  ensure(bytes, at + 2);
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Composed of two 16-bit writes, low half first, so the bytes stay little-endian; put_u64 does the
// same with two 32-bit halves.
void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  put_u16(bytes, at, static_cast<std::uint16_t>(value));
  put_u16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void put_u64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  put_u32(bytes, at, static_cast<std::uint32_t>(value));
  put_u32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

// Copies the characters with no terminator, so an eight-character section name fills its field
// exactly.
void put_text(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  ensure(bytes, at + text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// At least 0x40 bytes, so the header through the 0x3C field exists even for a tiny image_size.
std::vector<std::uint8_t> build_mz(const MzLayout& layout) {
  std::vector<std::uint8_t> bytes(std::max<std::size_t>(layout.image_size, 0x40));
  put_text(bytes, 0, layout.swapped_signature ? "ZM" : "MZ");
  // Last-page bytes and page count both come from image_size: 0x300 (768) gives 256 and 2 pages,
  // and 0x200 gives 0 and 1 page.
  put_u16(bytes, 0x02, static_cast<std::uint16_t>(layout.image_size % 512));
  put_u16(bytes, 0x04, static_cast<std::uint16_t>((layout.image_size + 511) / 512));
  put_u16(bytes, 0x06, static_cast<std::uint16_t>(layout.relocations.size()));
  put_u16(bytes, 0x08, layout.header_paragraphs);
  put_u16(bytes, 0x0A, 0x10);
  put_u16(bytes, 0x0C, 0xFFFF);
  put_u16(bytes, 0x0E, layout.ss);
  put_u16(bytes, 0x10, layout.sp);
  put_u16(bytes, 0x12, layout.checksum);
  put_u16(bytes, 0x14, layout.ip);
  put_u16(bytes, 0x16, layout.cs);
  put_u16(bytes, 0x18, layout.relocation_table);
  put_u16(bytes, 0x1A, layout.overlay_number);
  put_u32(bytes, 0x3C, layout.new_header_offset);
  // The relocation entries start at relocation_table, four bytes each, and may grow the image past
  // image_size.
  std::size_t at = layout.relocation_table;
  for (const auto& [offset, segment] : layout.relocations) {
    put_u16(bytes, at, offset);
    put_u16(bytes, at + 2, segment);
    at += 4;
  }
  return bytes;
}

// The stub's image is 0x80 bytes, so with the default new_header_offset of 0x80 the PE signature
// starts just after it.
std::vector<std::uint8_t> build_pe(const PeLayout& layout) {
  MzLayout stub;
  stub.image_size = 0x80;
  stub.header_paragraphs = 4;
  stub.new_header_offset = layout.new_header_offset;
  std::vector<std::uint8_t> bytes = build_mz(stub);
  const std::size_t pe = layout.new_header_offset;
  // A non-negative number_of_sections is written as given, even if it differs from the table, so
  // tests can give a wrong count.
  const auto count = static_cast<std::uint16_t>(layout.number_of_sections >= 0 ? layout.number_of_sections
                                                                            : static_cast<int>(layout.sections.size()));
  put_text(bytes, pe, std::string_view("PE\0\0", 4));
  put_u16(bytes, pe + 4, layout.machine);
  put_u16(bytes, pe + 6, count);
  put_u16(bytes, pe + 20, layout.size_of_optional_header);
  put_u16(bytes, pe + 22, 0x010F);
  put_u16(bytes, pe + 24, layout.magic);
  put_u32(bytes, pe + 28, layout.size_of_code);
  put_u32(bytes, pe + 40, layout.entry_point);
  put_u32(bytes, pe + 52, layout.image_base);
  put_u32(bytes, pe + 56, layout.section_alignment);
  put_u32(bytes, pe + 60, layout.file_alignment);
  put_u32(bytes, pe + 80, layout.size_of_image);
  put_u32(bytes, pe + 84, layout.size_of_headers);
  put_u32(bytes, pe + 116, 16);
  // The section table follows the optional header: 0x80 + 24 + 0xE0 = 0x178 with the defaults.
  std::size_t table = pe + 24 + layout.size_of_optional_header;
  // The file covers at least the whole section table, and below each section's raw data extends
  // it.
  std::uint64_t end = std::max<std::uint64_t>(bytes.size(), table + 40 * layout.sections.size());
  for (const SectionLayout& s : layout.sections) {
    put_text(bytes, table, s.name.substr(0, 8));
    put_u32(bytes, table + 8, s.virtual_size);
    put_u32(bytes, table + 12, s.virtual_address);
    put_u32(bytes, table + 16, s.raw_size);
    put_u32(bytes, table + 20, s.raw_pointer);
    put_u32(bytes, table + 36, s.characteristics);
    table += 40;
    if (s.raw_size != 0 && s.raw_pointer != 0) end = std::max<std::uint64_t>(end, std::uint64_t{s.raw_pointer} + s.raw_size);
  }
  // A non-zero file_size wins over the computed end and may cut sections short; typical_pe ends at
  // 0x800 + 0x200 = 0xA00.
  bytes.resize(layout.file_size != 0 ? layout.file_size : end);
  for (const SectionLayout& s : layout.sections) {
    // Names are written only for sections with raw data that still fit in the file, so .bss gets
    // none.
    if (s.raw_size != 0 && s.raw_pointer != 0 && s.raw_pointer + s.name.size() <= bytes.size())
      put_text(bytes, s.raw_pointer, s.name);
  }
  return bytes;
}

PeLayout typical_pe() {
  PeLayout layout;
  layout.sections = {
      {".text", 0x180, 0x1000, 0x200, 0x400, 0x60000020},
      {".rdata", 0x100, 0x2000, 0x200, 0x600, 0x40000040},
      {".data", 0x80, 0x3000, 0x200, 0x800, 0xC0000040},
      {".bss", 0x400, 0x4000, 0, 0, 0xC0000080},
  };
  layout.size_of_image = 0x5000;
  return layout;
}

}  // namespace vorn::testing
