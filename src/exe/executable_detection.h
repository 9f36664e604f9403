// Executable detection: whether a file is a DOS program (MZ) or a 32-bit Windows image (PE),
// with everything found on the way: the MZ chain, the DOS relocations, and for a PE file its
// image model. Any file that is no PE image counts as MZ.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exe/dos_fixups.h"
#include "exe/image_source.h"
#include "exe/mz_chain.h"
#include "exe/pe_image.h"

namespace vorn {

enum class FormatKind : std::uint8_t { mz = 0, pe = 8 };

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
  std::optional<PeImage> pe;  // present exactly when kind is PE
  std::vector<CodeRange> code_ranges;

  bool is_pe() const { return kind == FormatKind::pe; }
  // A typed address as a file offset: the address itself for MZ; all ones when it maps to none.
  std::uint64_t address_to_offset(std::uint64_t address) const;
  // The image address of a file offset for PE; all ones for MZ and offsets that map to none.
  std::uint64_t offset_to_va(std::uint64_t offset) const;
  // True for a PE image some of whose addresses lie at or above 4 GiB.
  bool addresses_pass_4gib() const { return pe && pe->address_end() > std::uint64_t{1} << 32; }
  // The entry point's file offset; all ones for a PE entry point that maps to none.
  std::uint64_t entry_point_offset() const;
  // Start of the first code range, or 0.
  std::uint64_t first_code_offset() const { return code_ranges.empty() ? 0 : code_ranges.front().start; }
};

// Reads what it needs from `source` (never outside it) and reports through `notices`.
ExecutableImage detect_executable(ByteSource& source, DetectionNotices& notices);

}  // namespace vorn
