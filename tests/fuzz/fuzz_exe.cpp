// Executable detection and the address operations on arbitrary files: raw bytes, bytes after an
// MZ signature, and bytes laid over a PE or ELF header skeleton (so that section tables,
// program and section headers, alignments and counts of every kind reach the image models). Nothing may
// read outside the file, and every section's raw data, segment, code range and overlay must
// lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exe/executable_detection.h"

namespace {

constexpr std::size_t pe_at = 0x40;

// An ELF header of either class over the bytes, mostly with program header entries of the
// class's size right after the header, so that the program headers are read.
std::vector<std::uint8_t> elf_shaped_file(std::uint8_t shape, const std::uint8_t* data, std::size_t size) {
  const bool is_64 = (shape & 0x40) != 0;
  std::vector<std::uint8_t> file = {0x7F, 'E', 'L', 'F', static_cast<std::uint8_t>(is_64 ? 2 : 1), 1};
  file.insert(file.end(), data, data + size);
  const std::size_t header_size = is_64 ? 64 : 52;
  if ((shape & 0x80) == 0 && file.size() >= header_size) {
    const std::size_t rest = is_64 ? 48 : 36;
    file[is_64 ? 32 : 28] = static_cast<std::uint8_t>(header_size);
    for (std::size_t i = 1; i < (is_64 ? 8 : 4); ++i) file[(is_64 ? 32 : 28) + i] = 0;
    file[rest + 6] = is_64 ? 56 : 32;
    file[rest + 7] = 0;
  }
  return file;
}

std::vector<std::uint8_t> shaped_file(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t shape = data[0];
  if ((shape & 0x20) != 0) return elf_shaped_file(shape, data + 1, size - 1);
  std::vector<std::uint8_t> file;
  if ((shape & 3) == 1) file = {'M', 'Z'};
  if ((shape & 3) >= 2) {
    file.assign(pe_at + 4, 0);
    file[0] = 'M';
    file[1] = 'Z';
    file[0x3C] = static_cast<std::uint8_t>(pe_at);
    file[pe_at] = 'P';
    file[pe_at + 1] = 'E';
  }
  file.insert(file.end(), data + 1, data + size);
  // Mostly a PE32 or PE32+ magic, so that the section table is read; mostly fewer than 256
  // sections, so that the fuzzer keeps its pace (huge tables are tried too).
  if ((shape & 3) == 3 && file.size() > pe_at + 26) {
    file[pe_at + 24] = 0x0B;
    file[pe_at + 25] = (shape & 0x40) != 0 ? 0x02 : 0x01;
    if ((shape & 0x1C) != 0) file[pe_at + 7] = 0;
  }
  return file;
}

void check_elf(const vorn::ElfImage& elf, std::uint64_t file_size) {
  for (const vorn::ElfExtent& extent : elf.extents()) {
    if (extent.size == 0 || extent.start + extent.size > file_size) std::abort();
    if (extent.address + extent.size < extent.address || extent.address + extent.size > elf.address_end()) std::abort();
  }
  if (elf.segments().size() * elf.header().program_header_size > file_size) std::abort();
}

void check_image(const vorn::ExecutableImage& image, std::uint64_t file_size) {
  if (image.is_pe() != image.pe.has_value()) std::abort();
  if ((image.kind == vorn::FormatKind::elf) != image.elf.has_value()) std::abort();
  for (const vorn::CodeRange& range : image.code_ranges) {
    if (range.start >= range.end || range.end > file_size) std::abort();
  }
  if (image.elf) {
    check_elf(*image.elf, file_size);
    if (image.elf_sections.size() * image.elf->header().section_header_size > file_size) std::abort();
    for (const vorn::ElfSection& section : image.elf_sections) {
      if (section.name.size() >= file_size) std::abort();
      static_cast<void>(section.in_file(file_size));
    }
  }
  if (!image.pe) return;
  const vorn::PeImage& pe = *image.pe;
  for (std::size_t i = 0; i < pe.sections().size(); ++i) {
    if (pe.raw_extent(i) != 0 && pe.raw_end(i) > file_size) std::abort();
    if (pe.raw_extent(i) != 0 && pe.mapped_size(i) > pe.raw_extent(i)) std::abort();
  }
  for (const vorn::CodeRange& range : image.code_ranges) {
    if (range.start == 0) std::abort();
  }
  const vorn::Overlay overlay = pe.overlay();
  if (overlay.length != 0 && overlay.start + overlay.length != file_size) std::abort();
}

void ask_addresses(const vorn::ExecutableImage& image, const std::uint8_t* data, std::size_t size,
                   std::uint64_t file_size) {
  for (std::size_t at = 0; at + 8 <= size && at < 32; at += 8) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value = value << 8 | data[at + i];
    for (const std::uint64_t probe : {value, value & 0xFFFFFFFF, value & 0xFFFF}) {
      const std::uint64_t offset = image.address_to_offset(probe);
      const std::uint64_t va = image.offset_to_va(probe);
      static_cast<void>(image.fixups.is_fixup_byte(probe));
      static_cast<void>(image.chain.find(probe));
      if (image.elf) {
        const std::uint64_t back = va != vorn::no_address ? image.address_to_offset(va) : vorn::no_address;
        if (va != vorn::no_address && (va >= image.elf->address_end() || back == vorn::no_address)) std::abort();
        if (offset != vorn::no_address && offset >= file_size) std::abort();
        static_cast<void>(image.elf->code_width_at(probe));
      }
      if (image.pe) {
        // Every address shown lies below the end the image reports (which picks the wide form).
        if (va != vorn::no_address && va >= image.pe->address_end()) std::abort();
        static_cast<void>(image.pe->offset_to_section(probe));
        static_cast<void>(image.pe->rva_to_section(static_cast<std::uint32_t>(probe)));
        static_cast<void>(image.pe->va_to_offset(probe));
      }
      static_cast<void>(offset);
      static_cast<void>(va);
    }
  }
  static_cast<void>(image.entry_point_offset());
  static_cast<void>(image.first_code_offset());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> file = shaped_file(data, size);
  vorn::MemorySource source(file);
  vorn::SilentNotices notices;
  const vorn::ExecutableImage image = vorn::detect_executable(source, notices);
  check_image(image, file.size());
  ask_addresses(image, data, size, file.size());
  return 0;
}
