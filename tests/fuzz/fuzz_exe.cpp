// Executable detection and the address operations on arbitrary files: raw bytes, bytes after an
// MZ signature, and bytes laid over a PE header skeleton (so that section tables, alignments and
// counts of every kind reach the image model). Nothing may read outside the file, and every
// section's raw data, code range and overlay must lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exe/executable_detection.h"

namespace {

constexpr std::size_t pe_at = 0x40;

std::vector<std::uint8_t> shaped_file(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t shape = data[0];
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
  // Mostly a PE32 magic, so that the section table is read; mostly fewer than 256 sections,
  // so that the fuzzer keeps its pace (huge tables are tried too).
  if ((shape & 3) == 3 && file.size() > pe_at + 26) {
    file[pe_at + 24] = 0x0B;
    file[pe_at + 25] = 0x01;
    if ((shape & 0x1C) != 0) file[pe_at + 7] = 0;
  }
  return file;
}

void check_image(const vorn::ExecutableImage& image, std::uint64_t file_size) {
  if (image.is_pe() != image.pe.has_value()) std::abort();
  if (!image.pe) return;
  const vorn::PeImage& pe = *image.pe;
  for (std::size_t i = 0; i < pe.sections().size(); ++i) {
    if (pe.raw_extent(i) != 0 && pe.raw_end(i) > file_size) std::abort();
    if (pe.raw_extent(i) != 0 && pe.mapped_size(i) > pe.raw_extent(i)) std::abort();
  }
  for (const vorn::CodeRange& range : image.code_ranges) {
    if (range.start == 0 || range.start >= range.end || range.end > file_size) std::abort();
  }
  const vorn::Overlay overlay = pe.overlay();
  if (overlay.length != 0 && overlay.start + overlay.length != file_size) std::abort();
}

void ask_addresses(const vorn::ExecutableImage& image, const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 8 <= size && at < 32; at += 8) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) value = value << 8 | data[at + i];
    for (const std::uint64_t probe : {value, value & 0xFFFFFFFF, value & 0xFFFF}) {
      const std::uint64_t offset = image.address_to_offset(probe);
      const std::uint64_t va = image.offset_to_va(probe);
      static_cast<void>(image.fixups.is_fixup_byte(probe));
      static_cast<void>(image.chain.find(probe));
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
  ask_addresses(image, data, size);
  return 0;
}
