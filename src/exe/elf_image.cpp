/*
 * Parses a little-endian ELF32 or ELF64 header from the file's first bytes, reads its program
 * header table from a ByteSource, and builds an ElfImage whose extents are the file bytes of its
 * loadable segments. The ElfHeader from read_elf_header gives read_elf_segments the table's
 * offset, entry size and count. Both then go to the ElfImage constructor with the file size. Each
 * offset, address and code query walks the extents in segment order, so where extents overlap the
 * earlier segment decides.
 */
#include "exe/elf_image.h"

#include <algorithm>
#include <array>

#include "exe/byte_fields.h"

namespace vorn {

namespace {

constexpr std::array<std::uint8_t, 4> elf_signature = {0x7F, 'E', 'L', 'F'};
constexpr std::size_t class_at = 4;
constexpr std::size_t data_at = 5;
constexpr std::uint8_t class_32 = 1;
constexpr std::uint8_t class_64 = 2;
constexpr std::uint8_t little_endian = 1;
constexpr std::size_t header_size_32 = 52;
constexpr std::size_t header_size_64 = 64;
constexpr std::size_t program_header_size_32 = 32;
constexpr std::size_t program_header_size_64 = 56;
// A program header count of 0xFFFF says the real count is in sh_info of section header 0.
constexpr std::uint16_t count_in_section_zero = 0xFFFF;
constexpr std::size_t section_zero_info_32 = 28;
constexpr std::size_t section_zero_info_64 = 44;

constexpr std::array<ValueName, 16> machine_names = {{
    {2, "SPARC"},
    {3, "Intel 80386"},
    {6, "Intel 80486"},
    {8, "MIPS R3000"},
    {20, "PowerPC"},
    {21, "PowerPC64"},
    {22, "IBM S/390"},
    {40, "ARM"},
    {42, "Renesas SuperH"},
    {43, "SPARC v9"},
    {50, "Intel IA-64"},
    {62, "AMD x86-64"},
    {183, "AArch64"},
    {243, "RISC-V"},
    {247, "Linux BPF"},
    {258, "LoongArch"},
}};

// The classes order their fields differently: ELF64 puts p_flags right after p_type, ELF32 puts it
// after p_memsz, so the two branches cannot share offsets.
ElfSegment read_segment(std::span<const std::uint8_t> entry, bool is_64) {
  ElfSegment s;
  s.type = dword_field(entry, 0);
  if (is_64) {
    s.flags = dword_field(entry, 4);
    s.offset = qword_field(entry, 8);
    s.address = qword_field(entry, 16);
    s.file_size = qword_field(entry, 32);
    s.memory_size = qword_field(entry, 40);
  } else {
    s.offset = dword_field(entry, 4);
    s.address = dword_field(entry, 8);
    s.file_size = dword_field(entry, 16);
    s.memory_size = dword_field(entry, 20);
    s.flags = dword_field(entry, 24);
  }
  return s;
}

// The count of program headers, taken from section header 0 when the header says so.
std::uint64_t program_header_count(ByteSource& source, const ElfHeader& header) {
  if (header.program_header_count != count_in_section_zero) return header.program_header_count;
  std::array<std::uint8_t, 4> info{};
  const std::size_t at = header.is_64 ? section_zero_info_64 : section_zero_info_32;
  // The stored count, even 0xFFFF, is kept when there is no section header table or the first
  // entry's sh_info cannot be read whole; read_elf_segments caps the result by what fits in the
  // file either way.
  if (header.section_header_offset == 0 || source.read(header.section_header_offset + at, info) != 4) {
    return header.program_header_count;
  }
  return dword_field(info, 0);
}

}  // namespace

bool has_elf_signature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= elf_signature.size() && std::equal(elf_signature.begin(), elf_signature.end(), bytes.begin());
}

std::optional<ElfHeader> read_elf_header(std::span<const std::uint8_t> bytes) {
  if (!has_elf_signature(bytes) || byte_field(bytes, data_at) != little_endian) return std::nullopt;
  const std::uint8_t elf_class = byte_field(bytes, class_at);
  if (elf_class != class_32 && elf_class != class_64) return std::nullopt;
  ElfHeader h;
  h.is_64 = elf_class == class_64;
  // This size check keeps every field read below inside the buffer: an ELF64 header needs 64
  // bytes, an ELF32 one 52.
  if (bytes.size() < (h.is_64 ? header_size_64 : header_size_32)) return std::nullopt;
  h.type = word_field(bytes, 16);
  h.machine = word_field(bytes, 18);
  h.version = dword_field(bytes, 20);
  // From e_entry on, ELF64 has 8-byte addresses and offsets where ELF32 has 4.
  const std::size_t wide = h.is_64 ? 4 : 0;
  h.entry = h.is_64 ? qword_field(bytes, 24) : dword_field(bytes, 24);
  h.program_header_offset = h.is_64 ? qword_field(bytes, 32) : dword_field(bytes, 28);
  h.section_header_offset = h.is_64 ? qword_field(bytes, 40) : dword_field(bytes, 32);
  // The fields from e_flags on have the same relative places in both classes, shifted by the three
  // widened fields: e_flags sits at 36 in ELF32 and 48 in ELF64, e_shstrndx at 50 and 62.
  const std::size_t rest = 36 + 3 * wide;
  h.flags = dword_field(bytes, rest);
  h.header_size = word_field(bytes, rest + 4);
  h.program_header_size = word_field(bytes, rest + 6);
  h.program_header_count = word_field(bytes, rest + 8);
  h.section_header_size = word_field(bytes, rest + 10);
  h.section_header_count = word_field(bytes, rest + 12);
  h.section_name_index = word_field(bytes, rest + 14);
  return h;
}

std::vector<ElfSegment> read_elf_segments(ByteSource& source, const ElfHeader& header) {
  const std::size_t entry_size = header.program_header_size;
  const std::uint64_t file_size = source.size();
  // An entry smaller than the class's layout would make read_segment read past its entry; this
  // test also rules out an entry size of zero before the division below.
  if (entry_size < (header.is_64 ? program_header_size_64 : program_header_size_32)) return {};
  if (header.program_header_offset == 0 || header.program_header_offset >= file_size) return {};
  // Caps the count by the table bytes the file has room for, so a large count cannot size the
  // allocation past the file: a 1000-byte file with the table at 900 and 56-byte entries fits one
  // entry.
  const std::uint64_t fitting = (file_size - header.program_header_offset) / entry_size;
  const auto count = static_cast<std::size_t>(std::min(program_header_count(source, header), fitting));
  std::vector<std::uint8_t> table(count * entry_size);
  const std::int64_t read = source.read(header.program_header_offset, table);
  if (read < 0) return {};
  // The source may return fewer bytes than asked; only entries it filled whole are parsed, so a
  // partial last entry is dropped.
  const std::size_t whole = static_cast<std::size_t>(read) / entry_size;
  std::vector<ElfSegment> segments;
  segments.reserve(whole);
  for (std::size_t i = 0; i < whole; ++i) {
    segments.push_back(read_segment(std::span(table).subspan(i * entry_size, entry_size), header.is_64));
  }
  return segments;
}

std::string_view value_name(std::span<const ValueName> table, std::uint32_t value) {
  const auto found = std::find_if(table.begin(), table.end(), [value](const ValueName& v) { return v.value == value; });
  return found != table.end() ? found->name : std::string_view{};
}

std::string_view elf_machine_name(std::uint16_t machine) { return value_name(machine_names, machine); }

ElfImage::ElfImage(const ElfHeader& header, std::vector<ElfSegment> segments, std::uint64_t file_size)
    : header_(header), segments_(std::move(segments)) {
  for (const ElfSegment& s : segments_) {
    // Only PT_LOAD segments whose file bytes start inside the file become extents; every other
    // segment stays in segments_ alone.
    if (s.type != elf_segment_load || s.offset >= file_size) continue;
    // The bytes the file holds, and no more than the address space has room for after the
    // segment's address, so that no address computed from them wraps.
    const std::uint64_t size = std::min({s.file_size, file_size - s.offset, no_address - s.address});
    // Example: a segment at offset 0x1000 claiming 0x3000 file bytes in a 0x2000-byte file keeps
    // 0x1000; a segment with p_filesz 0 is dropped, as no offset maps to it.
    if (size == 0) continue;
    extents_.push_back({s.offset, size, s.address, (s.flags & elf_segment_execute) != 0});
  }
}

// The first extent holding the offset wins; comparing offset - start with size, rather than offset
// with start + size, cannot overflow.
const ElfExtent* ElfImage::extent_at(std::uint64_t offset) const {
  const auto found = std::find_if(extents_.begin(), extents_.end(),
                                  [offset](const ElfExtent& e) { return offset >= e.start && offset - e.start < e.size; });
  return found != extents_.end() ? &*found : nullptr;
}

std::uint64_t ElfImage::offset_to_address(std::uint64_t offset) const {
  const ElfExtent* extent = extent_at(offset);
  // Keeps the offset's distance from the extent start: offset 0x1234 in an extent starting at
  // 0x1000 with address 0x401000 gives 0x401234.
  return extent != nullptr ? extent->address + (offset - extent->start) : no_address;
}

std::uint64_t ElfImage::address_to_offset(std::uint64_t address) const {
  for (const ElfExtent& e : extents_) {
    // Same first-match rule by address; addresses in a segment's memory size beyond its file bytes
    // find no extent.
    if (address >= e.address && address - e.address < e.size) return e.start + (address - e.address);
  }
  return no_address;
}

std::uint64_t ElfImage::address_end() const {
  std::uint64_t end = 0;
  for (const ElfExtent& e : extents_) end = std::max(end, e.address + e.size);
  return end;
}

std::vector<CodeRange> ElfImage::code_ranges() const {
  std::vector<CodeRange> ranges;
  for (const ElfExtent& e : extents_) {
    if (e.executable) ranges.push_back({e.start, e.start + e.size});
  }
  // Sorted because extents follow program header order, which need not be by offset.
  std::sort(ranges.begin(), ranges.end(), [](const CodeRange& a, const CodeRange& b) { return a.start < b.start; });
  return ranges;
}

int ElfImage::code_width_at(std::uint64_t offset) const {
  const ElfExtent* extent = extent_at(offset);
  if (extent == nullptr || !extent->executable) return 0;
  if (header_.machine == elf_machine_x86_64) return 64;
  return header_.machine == elf_machine_i386 ? 32 : 0;
}

}  // namespace vorn
