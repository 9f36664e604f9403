// The image model of a Portable Executable (PE32, and PE32+ with its 64-bit image base): a copy of its headers, the section table
// with the extent of every section in the file, and the translations between file offsets,
// relative virtual addresses (RVA) and virtual addresses (VA = image base + RVA).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vorn {

inline constexpr std::uint32_t no_rva = 0xFFFFFFFF;          // none, for 32-bit results
inline constexpr std::uint64_t no_address = ~std::uint64_t{0};  // none, for 64-bit results
inline constexpr std::size_t pe_header_copy_size = 264;
inline constexpr std::size_t section_header_size = 40;
inline constexpr std::size_t section_table_header_distance = 24;  // signature and file header
inline constexpr std::uint16_t pe32_magic = 0x10B;
inline constexpr std::uint16_t pe32_plus_magic = 0x20B;
inline constexpr std::uint16_t i386_machine = 0x014C;
inline constexpr std::uint16_t amd64_machine = 0x8664;
inline constexpr std::size_t data_directory_count = 16;

// One entry of the optional header's table of data directories: where a table of the image
// (exports, imports, ...) lies, as an RVA and a size.
struct DataDirectory {
  std::uint32_t rva = 0;
  std::uint32_t size = 0;
};

// The fields of the header copy that the program uses.
struct PeHeader {
  std::array<std::uint8_t, pe_header_copy_size> bytes{};  // from the "PE\0\0" signature on
  std::uint16_t machine = 0;
  std::uint16_t number_of_sections = 0;
  std::uint16_t size_of_optional_header = 0;
  std::uint16_t magic = 0;
  std::uint32_t size_of_code = 0;
  std::uint32_t address_of_entry_point = 0;
  std::uint64_t image_base = 0;         // 32 bits in PE32, 64 in PE32+
  std::uint32_t section_alignment = 0;  // as stored; 0 counts as 0x1000
  std::uint32_t file_alignment = 0;     // as stored; 0 counts as 0x200
  std::uint32_t size_of_image = 0;
  std::uint32_t size_of_headers = 0;
  std::uint32_t number_of_rva_and_sizes = 0;  // as stored
  // The directories the header holds (at most NumberOfRvaAndSizes of them); the rest are zero.
  std::array<DataDirectory, data_directory_count> directories{};

  bool is_pe32_plus() const { return magic == pe32_plus_magic; }
  // The size of an address slot in the image: 8 bytes in PE32+, 4 in PE32.
  std::uint32_t pointer_size() const { return is_pe32_plus() ? 8 : 4; }
  std::uint32_t effective_section_alignment() const { return section_alignment != 0 ? section_alignment : 0x1000; }
  std::uint32_t effective_file_alignment() const { return file_alignment != 0 ? file_alignment : 0x200; }
};

// The header from its copy (starting at the signature); bytes the copy lacks read as zero. The
// fields after the entry point lie further on in PE32+, whose image base has 64 bits.
PeHeader read_pe_header(std::span<const std::uint8_t> bytes);

struct SectionHeader {
  std::array<char, 8> name{};  // not necessarily NUL-terminated
  std::uint32_t virtual_size = 0;
  std::uint32_t virtual_address = 0;
  std::uint32_t size_of_raw_data = 0;
  std::uint32_t pointer_to_raw_data = 0;
  std::uint32_t pointer_to_relocations = 0;
  std::uint32_t pointer_to_linenumbers = 0;
  std::uint16_t number_of_relocations = 0;
  std::uint16_t number_of_linenumbers = 0;
  std::uint32_t characteristics = 0;

  // The name up to its first NUL, at most 8 characters.
  std::string_view name_text() const;
};

// The section headers of a table of `count` records; a short table reads as zeros.
std::vector<SectionHeader> read_section_table(std::span<const std::uint8_t> bytes, std::size_t count);

// Where a section lies in the file: its raw extent (0: the section is not in the file and no
// mapping sees it) and its mapped size (the part of it that the file holds, as far as mapped).
struct SectionExtent {
  std::uint32_t raw_extent = 0;
  std::uint32_t mapped_size = 0;
};

struct Overlay {
  std::uint64_t start = 0;
  std::uint64_t length = 0;  // 0: no overlay
};

struct CodeRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

class PeImage {
 public:
  PeImage(const PeHeader& header, std::vector<SectionHeader> sections, std::uint32_t new_header_offset,
          std::uint64_t file_size);

  const PeHeader& header() const { return header_; }
  std::span<const SectionHeader> sections() const { return sections_; }
  std::span<const SectionExtent> extents() const { return extents_; }
  bool flat() const { return flat_; }
  std::uint32_t new_header_offset() const { return new_header_offset_; }
  // The lowest file offset that can belong to a section.
  std::uint32_t image_data_start() const { return image_data_start_; }

  // Section queries by index.
  std::uint64_t raw_start(std::size_t index) const;
  std::uint64_t raw_end(std::size_t index) const { return raw_start(index) + extents_[index].raw_extent; }
  std::uint32_t raw_extent(std::size_t index) const { return extents_[index].raw_extent; }
  std::uint32_t mapped_size(std::size_t index) const { return extents_[index].mapped_size; }

  int offset_to_section(std::uint64_t offset) const;
  int rva_to_section(std::uint32_t rva) const;
  std::uint32_t rva_to_offset(std::uint32_t rva) const;
  std::uint32_t va_to_rva(std::uint64_t va) const;
  std::uint32_t va_to_offset(std::uint64_t va) const;
  // A typed address: a VA, or else an RVA; all ones when it maps to no file offset.
  std::uint64_t address_to_offset(std::uint64_t address) const;
  // How many bytes from `rva` on the file holds one after the other (to the end of the mapped
  // part of its section, of the headers or of the file); 0 when the RVA maps to none.
  std::uint64_t mapped_run(std::uint32_t rva) const;
  // The VA shown for a file offset; all ones when the offset maps to none.
  std::uint64_t offset_to_va(std::uint64_t offset) const;
  // One past the highest VA that offset_to_va can give: the base plus the reach of the headers
  // and sections, which together can pass 4 GiB (a PE32+ base alone may lie above it).
  std::uint64_t address_end() const;
  // new-header offset + n, or 0 for n = 0.
  std::uint64_t header_offset_to_file(std::uint32_t n) const;
  std::uint64_t section_table_offset() const;
  Overlay overlay() const;
  // The file offset of the entry point, or no_rva.
  std::uint32_t entry_point_offset() const { return rva_to_offset(header_.address_of_entry_point); }
  // The sections that hold code, as file ranges sorted by start.
  std::vector<CodeRange> code_ranges() const;
  // The instruction width of the image's code: 32 in PE32, 64 in a PE32+ image of the AMD64;
  // 0 for a PE32+ image of another machine (its code is not x86 code).
  int code_width() const;

 private:
  void compute_extents();
  void compute_image_data_start();

  PeHeader header_;
  std::vector<SectionHeader> sections_;
  std::vector<SectionExtent> extents_;
  std::uint32_t new_header_offset_ = 0;
  std::uint32_t image_data_start_ = 0;
  std::uint64_t file_size_ = 0;
  bool flat_ = false;
};

}  // namespace vorn
