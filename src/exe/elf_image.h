// The image model of an ELF file (32 or 64 bits, little-endian): the fields of its header,
// its program headers, and the loadable segments as the image's extents. A loadable segment
// maps its file bytes (p_filesz of them, as far as the file holds them) to its virtual
// addresses; the rest of its memory size is not in the file, so no offset stands for it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "exe/image_source.h"
#include "exe/pe_image.h"

namespace vorn {

inline constexpr std::uint16_t elf_machine_i386 = 3;
inline constexpr std::uint16_t elf_machine_x86_64 = 62;
inline constexpr std::uint32_t elf_segment_load = 1;
inline constexpr std::uint32_t elf_segment_execute = 1;  // p_flags bit: PF_X

struct ElfHeader {
  bool is_64 = false;  // ELFCLASS64
  std::uint16_t type = 0;
  std::uint16_t machine = 0;
  std::uint32_t version = 0;
  std::uint64_t entry = 0;
  std::uint64_t program_header_offset = 0;
  std::uint64_t section_header_offset = 0;
  std::uint32_t flags = 0;
  std::uint16_t header_size = 0;
  std::uint16_t program_header_size = 0;
  std::uint16_t program_header_count = 0;  // as stored; 0xFFFF: the count is in section 0
  std::uint16_t section_header_size = 0;
  std::uint16_t section_header_count = 0;
  std::uint16_t section_name_index = 0;
};

struct ElfSegment {
  std::uint32_t type = 0;
  std::uint32_t flags = 0;  // PF_X 1, PF_W 2, PF_R 4
  std::uint64_t offset = 0;
  std::uint64_t address = 0;
  std::uint64_t file_size = 0;
  std::uint64_t memory_size = 0;
};

// Where a loadable segment's file bytes lie and the address of the first of them.
struct ElfExtent {
  std::uint64_t start = 0;  // file offset
  std::uint64_t size = 0;   // bytes the file holds (never past its end)
  std::uint64_t address = 0;
  bool executable = false;
};

// A name for a value of an ELF field (machine, section type, segment type).
struct ValueName {
  std::uint32_t value;
  std::string_view name;
};
// The name of `value` in `table`, or empty.
std::string_view value_name(std::span<const ValueName> table, std::uint32_t value);

// True when the bytes start with the ELF signature 7F 'E' 'L' 'F'.
bool has_elf_signature(std::span<const std::uint8_t> bytes);
// The header from the file's first bytes; none unless it is a little-endian ELF32 or ELF64.
std::optional<ElfHeader> read_elf_header(std::span<const std::uint8_t> bytes);
// The program headers the file holds: a table that runs past the end of the file is cut to
// its whole entries, so nothing is read or allocated beyond the file's size.
std::vector<ElfSegment> read_elf_segments(ByteSource& source, const ElfHeader& header);
// The name of an e_machine value ("AMD x86-64", ...), or empty for one not in the table.
std::string_view elf_machine_name(std::uint16_t machine);

class ElfImage {
 public:
  ElfImage(const ElfHeader& header, std::vector<ElfSegment> segments, std::uint64_t file_size);

  const ElfHeader& header() const { return header_; }
  std::span<const ElfSegment> segments() const { return segments_; }
  std::span<const ElfExtent> extents() const { return extents_; }

  // The virtual address of a file offset: through the first loadable segment holding it.
  std::uint64_t offset_to_address(std::uint64_t offset) const;
  // The file offset holding a virtual address; no_address when no segment's file bytes do.
  std::uint64_t address_to_offset(std::uint64_t address) const;
  // One past the highest address that offset_to_address can give (0 without segments).
  std::uint64_t address_end() const;
  std::uint64_t entry_point_offset() const { return address_to_offset(header_.entry); }
  // The executable segments' file bytes, sorted by start.
  std::vector<CodeRange> code_ranges() const;
  // The instruction width of the code at an offset: 64 in an executable segment of an x86-64
  // image, 32 of an i386 one; 0 elsewhere and for other machines.
  int code_width_at(std::uint64_t offset) const;

 private:
  const ElfExtent* extent_at(std::uint64_t offset) const;

  ElfHeader header_;
  std::vector<ElfSegment> segments_;
  std::vector<ElfExtent> extents_;
};

}  // namespace vorn
