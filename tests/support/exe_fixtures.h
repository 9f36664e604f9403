// Small DOS (MZ) and PE executables built byte by byte for the tests and benchmarks of the
// executable formats: every field the engines read can be set, the rest are plain defaults.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vorn::testing {

// Writes little-endian values into a byte vector, growing it as needed.
void put_u16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);
void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value);
void put_u64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value);
void put_text(std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text);

struct MzLayout {
  std::uint32_t image_size = 0x200;  // header included; pages and last-page bytes follow from it
  std::uint16_t header_paragraphs = 8;
  std::uint16_t ss = 0, sp = 0x100, ip = 0, cs = 0;
  std::uint16_t checksum = 0;
  std::uint16_t relocation_table = 0x40;
  std::uint16_t overlay_number = 0;
  std::uint32_t new_header_offset = 0;   // written at 0x3C
  std::vector<std::pair<std::uint16_t, std::uint16_t>> relocations;  // (offset, segment)
  bool swapped_signature = false;        // "ZM" instead of "MZ"
};

// The image of `layout`: the header, its relocation table, and zero bytes up to the image size.
std::vector<std::uint8_t> build_mz(const MzLayout& layout);

struct SectionLayout {
  std::string name;
  std::uint32_t virtual_size = 0;
  std::uint32_t virtual_address = 0;
  std::uint32_t raw_size = 0;
  std::uint32_t raw_pointer = 0;
  std::uint32_t characteristics = 0x60000020;
};

struct PeLayout {
  std::uint32_t new_header_offset = 0x80;
  std::uint16_t machine = 0x014C;
  std::uint16_t magic = 0x10B;
  std::uint16_t size_of_optional_header = 0xE0;
  int number_of_sections = -1;  // -1: the count of `sections`
  std::uint32_t image_base = 0x400000;
  std::uint32_t section_alignment = 0x1000;
  std::uint32_t file_alignment = 0x200;
  std::uint32_t size_of_image = 0x10000;
  std::uint32_t size_of_headers = 0x400;
  std::uint32_t size_of_code = 0x1000;
  std::uint32_t entry_point = 0x1000;
  std::vector<SectionLayout> sections;
  std::uint64_t file_size = 0;  // 0: up to the end of the last section's raw data
};

// A PE file: a DOS stub with its MZ header, the PE headers and section table, and zero-filled
// section data (each section's first bytes hold its name, so tests can see where it lies).
std::vector<std::uint8_t> build_pe(const PeLayout& layout);

// A typical small i386 program: .text (code) at RVA 0x1000 / file 0x400, .rdata at 0x2000 /
// 0x600, .data at 0x3000 / 0x800, .bss (no raw data) at 0x4000; image base 0x400000.
PeLayout typical_pe();

}  // namespace vorn::testing
