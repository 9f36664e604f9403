/*
 * Reads an ELF image's section header table, names each section from its section name string
 * table, and renders section types and flags as text. read_elf_sections checks the entry size,
 * gets the table bytes from section_table_bytes and parses each entry. It then hands the raw table
 * to name_sections, which looks each sh_name up in the string table's bytes. A section count or
 * string table index that does not fit the header is taken from section header 0.
 */
#include "exe/elf_sections.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "exe/byte_fields.h"

namespace vorn {

namespace {

constexpr std::size_t section_header_size_32 = 40;
constexpr std::size_t section_header_size_64 = 64;
constexpr std::uint16_t no_string_table = 0;
// A string table index of 0xFFFF says the real index is in sh_link of section header 0.
constexpr std::uint16_t index_in_section_zero = 0xFFFF;

// Not sorted by value; value_name scans it linearly, and a type missing here prints as hex.
constexpr std::array<ValueName, 28> type_names = {{
    {0, "NULL"},
    {1, "PROGBITS"},
    {2, "SYMTAB"},
    {3, "STRTAB"},
    {4, "RELA"},
    {5, "HASH"},
    {6, "DYNAMIC"},
    {7, "NOTE"},
    {8, "NOBITS"},
    {9, "REL"},
    {10, "SHLIB"},
    {11, "DYNSYM"},
    {14, "INIT_ARRAY"},
    {15, "FINI_ARRAY"},
    {16, "PREINIT_ARRAY"},
    {17, "GROUP"},
    {18, "SYMTAB SECTION INDICES"},
    {19, "RELR"},
    {0x6FFF4C00, "LLVM_ODRTAB"},
    {0x6FFF4C03, "LLVM_ADDRSIG"},
    {0x6FFFFFF5, "GNU_ATTRIBUTES"},
    {0x6FFFFFF6, "GNU_HASH"},
    {0x6FFFFFF7, "GNU_LIBLIST"},
    {0x6FFFFFFD, "VERDEF"},
    {0x6FFFFFFE, "VERNEED"},
    {0x6FFFFFFF, "VERSYM"},
    {0x70000001, "X86_64_UNWIND"},
    {0x6FFFFFF8, "CHECKSUM"},
}};

// A flags bit and its letter: flags 0x6 give "AX" and 0x3 give "WA", while a set bit with no
// entry, such as 0x8, adds no letter.
struct FlagLetter {
  std::uint64_t bit;
  char letter;
};

// readelf's letters, lowest bit first.
constexpr std::array<FlagLetter, 15> flag_letters = {{
    {0x1, 'W'},
    {0x2, 'A'},
    {0x4, 'X'},
    {0x10, 'M'},
    {0x20, 'S'},
    {0x40, 'I'},
    {0x80, 'L'},
    {0x100, 'O'},
    {0x200, 'G'},
    {0x400, 'T'},
    {0x800, 'C'},
    {0x200000, 'R'},
    {0x1000000, 'D'},
    {0x10000000, 'l'},
    {0x80000000, 'E'},
}};

// sh_name at offset 0 is not read here; name_sections takes it from the raw table bytes. ELF64
// widens sh_flags, sh_addr, sh_offset, sh_size and sh_entsize to 8 bytes.
ElfSection read_section(std::span<const std::uint8_t> entry, bool is_64) {
  ElfSection s;
  s.type = dword_field(entry, 4);
  if (is_64) {
    s.flags = qword_field(entry, 8);
    s.address = qword_field(entry, 16);
    s.offset = qword_field(entry, 24);
    s.size = qword_field(entry, 32);
    s.link = dword_field(entry, 40);
    s.info = dword_field(entry, 44);
    s.entry_size = qword_field(entry, 56);
  } else {
    s.flags = dword_field(entry, 8);
    s.address = dword_field(entry, 12);
    s.offset = dword_field(entry, 16);
    s.size = dword_field(entry, 20);
    s.link = dword_field(entry, 24);
    s.info = dword_field(entry, 28);
    s.entry_size = dword_field(entry, 36);
  }
  return s;
}

// The section headers as bytes, cut to the whole entries the file holds; the count of 0 with a
// table offset says the real count is in sh_size of section header 0.
std::vector<std::uint8_t> section_table_bytes(ByteSource& source, const ElfHeader& header, std::size_t entry_size) {
  const std::uint64_t file_size = source.size();
  if (header.section_header_offset == 0 || header.section_header_offset >= file_size) return {};
  const std::uint64_t fitting = (file_size - header.section_header_offset) / entry_size;
  std::uint64_t count = header.section_header_count;
  // If entry 0 cannot be read whole the table is dropped; its sh_size is still capped below by the
  // entries that fit in the file, so a large value cannot grow the allocation.
  if (count == 0) {
    std::vector<std::uint8_t> zero(entry_size);
    if (source.read(header.section_header_offset, zero) != static_cast<std::int64_t>(entry_size)) return {};
    count = read_section(zero, header.is_64).size;
  }
  std::vector<std::uint8_t> table(static_cast<std::size_t>(std::min(count, fitting)) * entry_size);
  const std::int64_t read = source.read(header.section_header_offset, table);
  // Trims a short read to whole entries: 130 bytes read with 64-byte entries keeps 128, two
  // entries.
  table.resize(read < 0 ? 0 : static_cast<std::size_t>(read) / entry_size * entry_size);
  return table;
}

// With the escape value, sh_link of section 0 comes from the raw table; with no table bytes the
// result is 0, which name_sections treats as no string table.
std::uint32_t string_table_index(const ElfHeader& header, std::span<const std::uint8_t> table, std::size_t entry_size) {
  if (header.section_name_index != index_in_section_zero) return header.section_name_index;
  // sh_link of section 0
  return table.size() >= entry_size ? dword_field(table, header.is_64 ? 40 : 24) : no_string_table;
}

// Each name from the string table section, when that lies in the file and the name ends in it.
void name_sections(ByteSource& source, std::vector<ElfSection>& sections, std::uint32_t table_index,
                   std::span<const std::uint8_t> headers) {
  if (table_index == no_string_table || table_index >= sections.size()) return;
  const std::vector<std::uint8_t> strings = read_section_bytes(source, sections[table_index]);
  // Equals the header entry size, since read_elf_sections makes one section per whole entry.
  const std::size_t entry_size = headers.size() / sections.size();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // sh_name is the first word of each raw entry; a string table outside the file reads as empty,
    // so every name comes out empty.
    sections[i].name = string_in_table(strings, dword_field(headers, i * entry_size));
  }
}

}  // namespace

bool ElfSection::in_file(std::uint64_t file_size) const {
  // Compares size with the bytes left after offset instead of adding the two, so a huge offset or
  // size cannot wrap past the test.
  return type != elf_section_nobits && size != 0 && offset < file_size && size <= file_size - offset;
}

std::vector<std::uint8_t> read_section_bytes(ByteSource& source, const ElfSection& section) {
  if (!section.in_file(source.size())) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(section.size));
  const std::int64_t read = source.read(section.offset, bytes);
  bytes.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
  return bytes;
}

std::string_view string_in_table(std::span<const std::uint8_t> strings, std::uint64_t at) {
  if (at >= strings.size()) return {};
  const auto* start = reinterpret_cast<const char*>(strings.data()) + at;
  // memchr is limited to the bytes after at, so a table with no zero is never scanned past its
  // end; in a table holding a zero, then ".text" and a zero, at 1 gives ".text".
  const auto* end = static_cast<const char*>(std::memchr(start, 0, strings.size() - at));
  return end != nullptr ? std::string_view(start, static_cast<std::size_t>(end - start)) : std::string_view();
}

std::vector<ElfSection> read_elf_sections(ByteSource& source, const ElfHeader& header) {
  const std::size_t entry_size = header.section_header_size;
  // A smaller entry is refused, which also keeps entry_size above zero for the division in
  // section_table_bytes.
  if (entry_size < (header.is_64 ? section_header_size_64 : section_header_size_32)) return {};
  const std::vector<std::uint8_t> table = section_table_bytes(source, header, entry_size);
  std::vector<ElfSection> sections;
  sections.reserve(table.size() / entry_size);
  for (std::size_t at = 0; at < table.size(); at += entry_size) {
    sections.push_back(read_section(std::span(table).subspan(at, entry_size), header.is_64));
  }
  // Guarded because name_sections divides the table size by the section count.
  if (!sections.empty()) name_sections(source, sections, string_table_index(header, table, entry_size), table);
  return sections;
}

std::string elf_section_type_name(std::uint32_t type) {
  if (const std::string_view name = value_name(type_names, type); !name.empty()) return std::string(name);
  std::array<char, 12> hex{};
  // Eight lowercase hex digits with zero fill; twelve bytes hold them and the terminator.
  std::snprintf(hex.data(), hex.size(), "%08x", type);
  return hex.data();
}

std::string elf_section_flag_letters(std::uint64_t flags) {
  std::string letters;
  for (const FlagLetter& f : flag_letters) {
    if ((flags & f.bit) != 0) letters += f.letter;
  }
  return letters;
}

}  // namespace vorn
