// The symbols of an ELF image as names of its addresses: the functions and objects of the
// .symtab and .dynsym tables that have a value and belong to a section, and each PLT entry as
// "name@plt" (the n-th relocation of .rela.plt / .rel.plt is the n-th entry of .plt.sec, or of
// .plt after its first, shared entry). Tables, string tables and names that leave the file or
// their section are passed over; nothing larger than the file is read or allocated.
#pragma once

#include <span>

#include "exe/elf_image.h"
#include "exe/elf_sections.h"
#include "exe/file_symbols.h"
#include "exe/image_source.h"

namespace vorn {

inline constexpr std::uint32_t elf_section_symtab = 2;
inline constexpr std::uint32_t elf_section_dynsym = 11;

// Adds the image's symbols to `symbols` and finishes the table.
void read_elf_symbols(ByteSource& source, const ElfHeader& header, std::span<const ElfSection> sections,
                      FileSymbols& symbols);

}  // namespace vorn
