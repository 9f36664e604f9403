/*
 * Decodes DOS MZ header fields from a byte copy and derives the image size, the entry offset and
 * the newer-header offset. Only mz_new_exe_offset checks validity: the signature and the
 * relocation table position gate e_lfanew.
 */
#include "exe/mz_header.h"

#include "exe/byte_fields.h"

namespace vorn {

namespace {
constexpr std::uint16_t first_table_after_new_offset = 0x40;
}  // namespace

MzHeader read_mz_header(std::span<const std::uint8_t> bytes) {
  MzHeader h;
  h.signature = word_field(bytes, 0x00);
  h.bytes_on_last_page = word_field(bytes, 0x02);
  h.pages = word_field(bytes, 0x04);
  h.relocation_count = word_field(bytes, 0x06);
  h.header_paragraphs = word_field(bytes, 0x08);
  h.minimum_memory = word_field(bytes, 0x0A);
  h.maximum_memory = word_field(bytes, 0x0C);
  h.ss = word_field(bytes, 0x0E);
  h.sp = word_field(bytes, 0x10);
  h.checksum = word_field(bytes, 0x12);
  h.ip = word_field(bytes, 0x14);
  h.cs = word_field(bytes, 0x16);
  h.relocation_table = word_field(bytes, 0x18);
  h.overlay_number = word_field(bytes, 0x1A);
  h.new_header_offset = dword_field(bytes, 0x3C);
  return h;
}

std::uint32_t mz_image_size(const MzHeader& header) {
  // Example: pages 3 and last page 100 give 2 x 512 + 100 = 1124; pages 0 with a partial page goes
  // negative, so the size is 0.
  const std::int64_t whole_pages = std::int64_t{header.pages} - (header.bytes_on_last_page != 0 ? 1 : 0);
  const std::int64_t size = whole_pages * 512 + header.bytes_on_last_page;
  return size > 0 ? static_cast<std::uint32_t>(size) : 0;
}

std::uint32_t mz_entry_offset(const MzHeader& header) {
  // Example: CS 2, 4 header paragraphs and IP 0x10 give 6 x 16 + 16 = 112.
  return (std::uint32_t{header.cs} + header.header_paragraphs) * 16 + header.ip;
}

std::uint32_t mz_new_exe_offset(const MzHeader& header) {
  if (!has_mz_signature(header.signature)) return 0;
  if (header.relocation_table != 0 && header.relocation_table < first_table_after_new_offset) return 0;
  return header.new_header_offset;
}

}  // namespace vorn
