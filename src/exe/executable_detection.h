// Executable detection: whether a file is a DOS program (MZ), a Windows image (PE32 or PE32+) or an
// ELF image, with everything found on the way: the MZ chain, the DOS relocations, and for a PE
// or ELF file its image model. Any file that is neither counts as MZ.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exe/dos_fixups.h"
#include "exe/elf_image.h"
#include "exe/elf_sections.h"
#include "exe/file_symbols.h"
#include "exe/image_source.h"
#include "exe/mz_chain.h"
#include "exe/pe_directories.h"
#include "exe/pe_image.h"

namespace vorn {

enum class FormatKind : std::uint8_t { mz = 0, pe = 8, elf = 16 };

inline constexpr std::uint64_t largest_detected_file = (std::uint64_t{1} << 32) - 1;

struct ExecutableImage {
  FormatKind kind = FormatKind::mz;
  bool mz_signature = false;            // the file starts with "MZ" or "ZM"
  MzHeader first_header;                // the header at offset 0 (zero without a signature)
  std::uint32_t new_header_offset = 0;  // e_lfanew of the header at offset 0
  std::uint32_t image_data_start = 0;   // lowest offset that can belong to a section
  bool i386 = false;                    // a PE image for the i386
  MzChain chain;
  FixupTables fixups;
  std::optional<PeImage> pe;    // present exactly when kind is PE
  std::vector<ImportedLibrary> imports;  // of a PE image
  ExportTable exports;                   // of a PE image
  std::optional<ElfImage> elf;  // present exactly when kind is ELF
  std::vector<ElfSection> elf_sections;
  std::vector<CodeRange> code_ranges;

  bool is_pe() const { return kind == FormatKind::pe; }
  // A PE or ELF image: offsets have image addresses.
  bool has_addresses() const { return pe.has_value() || elf.has_value(); }
  // A typed address as a file offset: the address itself for MZ; all ones when it maps to none.
  std::uint64_t address_to_offset(std::uint64_t address) const;
  // The image address of a file offset for PE and ELF; all ones for MZ and offsets that map to none.
  std::uint64_t offset_to_va(std::uint64_t offset) const;
  // True for an image some of whose addresses lie at or above 4 GiB.
  bool addresses_pass_4gib() const;
  // The instruction width the code at an offset asks for: 16 in a DOS program or stub, 32 in
  // a PE32 image's data, 64 in an AMD64 PE32+ image's; in an ELF image 64 or 32 in the
  // executable segments of x86-64 or i386 code; 0 where the file says nothing.
  int code_width_at(std::uint64_t offset, FormatKind effective_kind) const;
  // The entry point's file offset; all ones for an image entry point that maps to none.
  std::uint64_t entry_point_offset() const;
  // Start of the first code range, or 0.
  std::uint64_t first_code_offset() const { return code_ranges.empty() ? 0 : code_ranges.front().start; }

  // The names the file gives its addresses (symbols, PLT entries, exports, imports), read from
  // `source` (the file detected) on the first call and kept. They are read on first use, not
  // with the detection: in a large library they cost more than all the rest of it.
  const FileSymbols& symbols(ByteSource& source);
  bool symbols_read() const { return symbols_.has_value(); }

 private:
  std::optional<FileSymbols> symbols_;
};

// Reads what it needs from `source` (never outside it) and reports through `notices`.
ExecutableImage detect_executable(ByteSource& source, DetectionNotices& notices);

}  // namespace vorn
