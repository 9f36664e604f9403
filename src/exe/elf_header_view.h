// The header view of an ELF image (F8 from the Hex and Decode views): the header's fields, F5
// to the entry point, Alt-F4 / Alt-F6 to the program / section header tables, F4 the segment
// table and F6 the section table, whose rows Enter and Ctrl-Enter leave at their first and last
// byte in the file.
#pragma once

#include <cstdint>
#include <string>

#include "exe/elf_image.h"
#include "exe/elf_sections.h"

namespace vorn {

// The text of a row of the segment table and of the section table.
std::string elf_segment_row_text(const ElfSegment& segment, std::size_t index, bool is_64);
std::string elf_section_row_text(const ElfSection& section, std::size_t index, bool is_64);

// Runs the view of the loaded ELF image: a file offset to go to, -1 to stay where the cursor
// is, -3 to switch to the MZ view.
std::int64_t elf_header_view();

}  // namespace vorn
