// The section headers of an ELF image with their names from the section name string table,
// and the texts the section table shows for them: the type as readelf names it and the flags
// in readelf's letters.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "exe/elf_image.h"
#include "exe/image_source.h"

namespace vorn {

inline constexpr std::uint32_t elf_section_nobits = 8;

struct ElfSection {
  std::string name;  // empty when the name lies outside the string table or has no end there
  std::uint32_t type = 0;
  std::uint64_t flags = 0;
  std::uint64_t address = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t link = 0;        // sh_link: the string table of a symbol table, the symbols of relocations
  std::uint32_t info = 0;        // sh_info
  std::uint64_t entry_size = 0;  // sh_entsize

  // True when the section has bytes in a file of `file_size` bytes (NOBITS sections have none).
  bool in_file(std::uint64_t file_size) const;
};

// The sections the file holds: a table running past the end of the file is cut to its whole
// entries, and names are read only from a string table inside the file.
std::vector<ElfSection> read_elf_sections(ByteSource& source, const ElfHeader& header);

// The bytes of a section that lies whole in the file; empty for any other (NOBITS, past the
// end), so that no read leaves the file and no allocation passes its size.
std::vector<std::uint8_t> read_section_bytes(ByteSource& source, const ElfSection& section);
// The zero-ended string at `at` of a string table; empty when it starts outside the table or
// has no zero before the table's end.
std::string_view string_in_table(std::span<const std::uint8_t> strings, std::uint64_t at);

// "PROGBITS", "NOBITS", "GNU_HASH", ...; a type without a name as its eight hex digits.
std::string elf_section_type_name(std::uint32_t type);
// "WA", "AX", "MS", ...: a letter for each flag bit, lowest bit first.
std::string elf_section_flag_letters(std::uint64_t flags);

}  // namespace vorn
