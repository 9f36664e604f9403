/*
 * Shows an ELF image's header in a text box and lets keys jump to the entry point, to the program
 * or section header tables, or into list views of the segments and sections. show_elf_header draws
 * the box and maps each key to a result. elf_header_view closes the box after each showing and
 * shows it again only when a table was left with Esc. Both tables go through run_row_table, given
 * a row-text function and a function that returns each row's byte range in the file. Everything is
 * read from the shared executable state, whose ELF image must be set before the view runs.
 */
#include "exe/elf_header_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "exe/executable_state.h"
#include "exe/row_table.h"
#include "file/file_context.h"
#include "records/file_ring.h"
#include "records/settings.h"
#include "ui/format_text.h"
#include "ui/help_viewer.h"
#include "ui/keybar.h"
#include "ui/keybar_labels.h"
#include "ui/list_window.h"
#include "ui/text_window.h"
#include "ui/windows.h"

namespace vorn {

namespace {

// Both values are negative, so neither can be mistaken for a file offset, which every other result
// is.
constexpr std::int64_t leave_view = -1;
constexpr std::int64_t switch_view = -3;
// The nine lines that collect_header_lines adds fit in the box, and 48 columns hold a 26-column
// label plus a 22-column value.
constexpr int box_lines = 12;
constexpr int box_width = 48;

// The table width comes from the caption: its length plus one.
constexpr std::string_view segment_caption = "Number Type         Offset   Address          FileSize MemSize  Flg";
constexpr std::string_view section_caption_64 =
    "Number Name               Type        Address          Offset   Size     Flg";
constexpr std::string_view section_caption_32 = "Number Name               Type        Address  Offset   Size     Flg";

using u64 = unsigned long long;

// Types with no entry here are shown as eight hex digits by segment_type_name.
constexpr std::array<ValueName, 13> segment_type_names = {{
    {0, "NULL"},
    {1, "LOAD"},
    {2, "DYNAMIC"},
    {3, "INTERP"},
    {4, "NOTE"},
    {5, "SHLIB"},
    {6, "PHDR"},
    {7, "TLS"},
    {0x6474E550, "GNU_EH_FRAME"},
    {0x6474E551, "GNU_STACK"},
    {0x6474E552, "GNU_RELRO"},
    {0x6474E553, "GNU_PROPERTY"},
    {0x6474E554, "GNU_SFRAME"},
}};

std::string segment_type_name(std::uint32_t type) {
  // An empty name means the type is not in the table. For example, type 0x70000000 prints as
  // 70000000.
  if (const std::string_view name = value_name(segment_type_names, type); !name.empty()) return std::string(name);
  return format_text("%08X", type);
}

std::string_view type_text(std::uint16_t type) {
  constexpr std::array<std::string_view, 5> names = {"NONE", "REL", "EXEC", "DYN", "CORE"};
  return type < names.size() ? names[type] : "???";
}

// Both accessors read the shared executable state on every call, so the row lambdas always see the
// current image. image() requires the ELF pointer to be set.
const ElfImage& image() { return *executable.image.elf; }
const std::vector<ElfSection>& sections() { return executable.image.elf_sections; }

// A 16-digit address in ELF64, an 8-digit one in ELF32.
std::string address_text(std::uint64_t value, bool is_64) {
  return is_64 ? format_text("%.16llX", static_cast<u64>(value)) : format_text("%.8llX", static_cast<u64>(value));
}

std::int64_t run_segment_table() {
  const bool is_64 = image().header().is_64;
  const std::uint64_t file_size = file_context.file_size;
  const RowTable table{
      segment_caption, static_cast<int>(segment_caption.size()) + 1, image().segments().size(),
      [is_64](std::size_t i) { return elf_segment_row_text(image().segments()[i], i, is_64); },
      [file_size](std::size_t i) -> std::pair<std::uint64_t, std::uint64_t> {
        const ElfSegment& s = image().segments()[i];
        // A segment that starts at or past the end of the file, or that has no file bytes, gets
        // the empty range {0, 0}.
        if (s.offset >= file_size || s.file_size == 0) return {0, 0};
        // The length is clipped to the file. Offset 0x1000 with file_size 0x3000 in a 0x2800-byte
        // file gives min(0x3000, 0x1800) = 0x1800 bytes.
        return {s.offset, std::min(s.file_size, file_size - s.offset)};
      },
      "HeaderELF"};
  return run_row_table(table);
}

// The first section whose bytes in the file hold the cursor; 0 for none.
std::size_t section_at_cursor(std::uint64_t file_size) {
  const std::uint64_t cursor = current_file().cursor_offset;
  for (std::size_t i = 0; i < sections().size(); ++i) {
    const ElfSection& s = sections()[i];
    // Written as cursor - offset < size so that offset + size cannot overflow. A cursor at 0x400
    // is outside a section at 0x300 of size 0x100, because 0x100 is not below 0x100.
    if (s.in_file(file_size) && cursor >= s.offset && cursor - s.offset < s.size) return i;
  }
  // Section 0 is also the answer when no section holds the cursor, so that case cannot be told
  // apart from the first section.
  return 0;
}

std::int64_t run_elf_section_table() {
  const bool is_64 = image().header().is_64;
  const std::uint64_t file_size = file_context.file_size;
  const std::string_view caption = is_64 ? section_caption_64 : section_caption_32;
  const RowTable table{caption, static_cast<int>(caption.size()) + 1, sections().size(),
                       [is_64](std::size_t i) { return elf_section_row_text(sections()[i], i, is_64); },
                       [file_size](std::size_t i) -> std::pair<std::uint64_t, std::uint64_t> {
                         const ElfSection& s = sections()[i];
                         if (!s.in_file(file_size)) return {0, 0};
                         // Unlike segment ranges, the size is not clipped here; in_file alone
                         // decides whether the section gets a range.
                         return {s.offset, s.size};
                       },
                       "HeaderELF", section_at_cursor(file_size)};
  return run_row_table(table);
}

void collect_header_lines(const ElfHeader& h) {
  text_window_start(box_lines, box_width);
  const std::string_view machine = elf_machine_name(h.machine);
  text_window_add("%-26.26s%22s", "Class", h.is_64 ? "ELF64" : "ELF32");
  text_window_add("%-26.26s%22.*s", "Type", static_cast<int>(type_text(h.type).size()), type_text(h.type).data());
  text_window_add("%-26.26s%22.*s", "Machine", static_cast<int>(machine.empty() ? 3 : machine.size()),
                  machine.empty() ? "???" : machine.data());
  text_window_add("%-26.26s%22s", "Entry point", address_text(h.entry, h.is_64).c_str());
  text_window_add("%-26.26s%22s", "Program headers offset", address_text(h.program_header_offset, h.is_64).c_str());
  text_window_add("%-26.26s%22u", "Program headers count", unsigned{h.program_header_count});
  text_window_add("%-26.26s%22s", "Section headers offset", address_text(h.section_header_offset, h.is_64).c_str());
  text_window_add("%-26.26s%22u", "Section headers count", unsigned{h.section_header_count});
  text_window_add("%-26.26s%22.8X", "Flags", h.flags);
}

Keybar elf_bar(bool entry) {
  Keybar bar{};
  constexpr BarVariant plain = BarVariant::plain;
  // A label in slot n belongs to key F(n+1): slot 3 is F4, matching the keys that show_elf_header
  // handles.
  set_key(bar, plain, 0, label_number("Help"), true);
  set_key(bar, plain, 3, label_number("PrgTbl"), !image().segments().empty());
  set_key(bar, plain, 4, label_number("Entry"), entry);
  set_key(bar, plain, 5, label_number("SecTbl"), !executable.image.elf_sections.empty());
  set_key(bar, plain, 7, label_number("OldHdr"), true);
  // GoHdr is offered only when the header table's offset lies inside the file.
  set_key(bar, BarVariant::alt, 3, label_number("GoHdr"), image().header().program_header_offset < file_context.file_size);
  set_key(bar, BarVariant::alt, 5, label_number("GoHdr"), image().header().section_header_offset < file_context.file_size);
  return bar;
}

// One showing of the box; a table left with Esc shows it again.
std::int64_t show_elf_header(bool& again) {
  const ElfHeader& h = image().header();
  const std::uint64_t entry = executable.image.entry_point_offset();
  // The Entry key is offered only when the image has an entry point offset.
  const Keybar bar = elf_bar(entry != no_address);
  collect_header_lines(h);
  text_window_show(" ELF header ", {}, 0);
  // again is set only for F4 and F6, because their tables can be left with Esc, which returns
  // leave_view.
  again = false;
  for (;;) {
    switch (read_key(&bar)) {
      case key::f1: show_help("HeaderELF"); break;
      case key::f4: again = true; return run_segment_table();
      case key::f5: return static_cast<std::int64_t>(entry);
      case key::f6: again = true; return run_elf_section_table();
      case key::f8: return switch_view;
      case key::alt_f4: return static_cast<std::int64_t>(h.program_header_offset);
      case key::alt_f6: return static_cast<std::int64_t>(h.section_header_offset);
      case key::esc: return leave_view;
      default: error_beep(); break;
    }
  }
}

}  // namespace

// The flag bits 4, 2 and 1 print as R, W and E in the last three columns; for example, flags 5
// gives "R E".
std::string elf_segment_row_text(const ElfSegment& s, std::size_t index, bool is_64) {
  const std::string type = segment_type_name(s.type);
  // Twelve characters hold the longest type names whole (GNU_PROPERTY, GNU_EH_FRAME).
  return format_text("%6u %-12.12s %.8llX %-16s %.8llX %.8llX %c%c%c", static_cast<unsigned>(index), type.c_str(),
                     static_cast<u64>(s.offset), address_text(s.address, is_64).c_str(), static_cast<u64>(s.file_size),
                     static_cast<u64>(s.memory_size), (s.flags & 4) != 0 ? 'R' : ' ', (s.flags & 2) != 0 ? 'W' : ' ',
                     (s.flags & 1) != 0 ? 'E' : ' ');
}

std::string elf_section_row_text(const ElfSection& s, std::size_t index, bool is_64) {
  const std::string type = elf_section_type_name(s.type);
  const std::string flags = elf_section_flag_letters(s.flags);
  // The name is cut at 18 characters and the type at 11, so every row keeps the caption's columns.
  return format_text("%6u %-18.18s %-11.11s %s %.8llX %.8llX %s", static_cast<unsigned>(index), s.name.c_str(),
                     type.c_str(), address_text(s.address, is_64).c_str(), static_cast<u64>(s.offset),
                     static_cast<u64>(s.size), flags.c_str());
}

std::int64_t elf_header_view() {
  // Each pass closes the box that show_elf_header opened. F4 followed by Esc in the table returns
  // leave_view with again set, so the box comes back. Enter on a row ends the loop with that row's
  // offset, and Esc in the box itself ends it with leave_view.
  for (;;) {
    bool again = false;
    const std::int64_t result = show_elf_header(again);
    close_window();
    if (!again || result != leave_view) return result;
  }
}

}  // namespace vorn
