// The DOS (MZ) executable header: its fields, the image size, the entry point and the offset
// of a newer header (PE) that follows the DOS stub.
#pragma once

#include <cstdint>
#include <span>

namespace vorn {

inline constexpr std::size_t mz_header_size = 64;    // the header with the new-exe offset
inline constexpr std::size_t mz_chain_header_size = 28;  // what the chain walk reads of later headers
inline constexpr std::uint16_t mz_signature = 0x5A4D;       // "MZ"
inline constexpr std::uint16_t mz_signature_swapped = 0x4D5A;  // "ZM"

struct MzHeader {
  std::uint16_t signature = 0;
  std::uint16_t bytes_on_last_page = 0;     // e_cblp
  std::uint16_t pages = 0;                  // e_cp
  std::uint16_t relocation_count = 0;       // e_crlc
  std::uint16_t header_paragraphs = 0;      // e_cparhdr
  std::uint16_t minimum_memory = 0;
  std::uint16_t maximum_memory = 0;
  std::uint16_t ss = 0;
  std::uint16_t sp = 0;
  std::uint16_t checksum = 0;
  std::uint16_t ip = 0;
  std::uint16_t cs = 0;
  std::uint16_t relocation_table = 0;       // e_lfarlc
  std::uint16_t overlay_number = 0;         // e_ovno
  std::uint32_t new_header_offset = 0;      // e_lfanew at 0x3C (0 in a 28-byte copy)
};

// The header from a copy of its first bytes; bytes the copy lacks read as zero.
MzHeader read_mz_header(std::span<const std::uint8_t> bytes);

constexpr bool has_mz_signature(std::uint16_t word) { return word == mz_signature || word == mz_signature_swapped; }

// (pages - 1 when the last page is partial) x 512 + bytes on the last page; a header that
// claims a partial page but no pages has size 0.
std::uint32_t mz_image_size(const MzHeader& header);

// (CS + header paragraphs) x 16 + IP, from the start of the header.
std::uint32_t mz_entry_offset(const MzHeader& header);

// The offset of a newer header: e_lfanew of a header with a signature whose relocation table
// lies at 0 or at 0x40 and beyond (a table at 0x1C leaves no room for e_lfanew); else 0.
std::uint32_t mz_new_exe_offset(const MzHeader& header);

}  // namespace vorn
