#include "exe/executable_detection.h"

#include <array>
#include <cstdio>

#include "exe/byte_fields.h"
#include "exe/elf_symbols.h"
#include "exe/pe_symbols.h"

namespace vorn {

namespace {

constexpr std::size_t probe_size = 512;
constexpr std::array<std::uint8_t, 4> pe_signature = {'P', 'E', 0, 0};
// A PE header that starts below this offset lies in the first block read.
constexpr std::uint32_t pe_in_first_block_limit = probe_size - pe_signature.size();
// Two spare zero bytes after a section table that is read.
constexpr std::size_t section_table_spare = 2;

using Block = std::array<std::uint8_t, probe_size>;

// Reads a block, zero-filled past what the file holds; the count read, or -1.
std::int64_t read_block(ByteSource& source, std::uint64_t offset, Block& block) {
  block.fill(0);
  const std::int64_t count = source.read(offset, block);
  if (count < 0) block.fill(0);
  return count;
}

bool has_pe_signature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= pe_signature.size() && std::equal(pe_signature.begin(), pe_signature.end(), bytes.begin());
}

void report(DetectionNotices& notices, const char* format, unsigned value) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), format, value);
  notices.message(text.data());
}

// The next MZ header after the image at `base` of `size` bytes: right after the image at a
// paragraph, or else at the next 512-byte page. Its first 28 bytes go into `header`.
std::optional<std::uint64_t> next_mz_header(ByteSource& source, std::uint64_t base, std::uint32_t size,
                                            MzHeader& header) {
  for (const std::uint64_t granule : {16u, 512u}) {
    const std::uint64_t candidate = base + round_up(size, granule);
    std::array<std::uint8_t, mz_chain_header_size> bytes{};
    if (source.read(candidate, bytes) < 2) continue;
    const MzHeader found = read_mz_header(bytes);
    if (!has_mz_signature(found.signature)) continue;
    if (candidate <= base) return std::nullopt;
    header = found;
    return candidate;
  }
  return std::nullopt;
}

// The chain from the header at offset 0, loading the relocations of every image on the way. A
// PE file whose PE header lies in the first block has the DOS stub alone and no relocations.
void build_mz_chain(ByteSource& source, const Block& first_block, ExecutableImage& image, DetectionNotices& notices) {
  MzHeader header = image.first_header;
  image.chain.append(0, header);
  const std::uint32_t pe_at = header.new_header_offset;
  if (pe_at < pe_in_first_block_limit && has_pe_signature(std::span(first_block).subspan(pe_at))) return;
  std::uint64_t base = 0;
  for (;;) {
    const MzChainElement& element = image.chain.elements()[static_cast<std::size_t>(image.chain.find(base))];
    load_dos_relocations(source, base, header, element.load_module_start, image.fixups, notices);
    if (image.chain.full()) return;
    const std::optional<std::uint64_t> next = next_mz_header(source, base, mz_image_size(header), header);
    if (!next) return;
    base = *next;
    image.chain.append(base, header);
  }
}

std::optional<std::vector<SectionHeader>> read_sections(ByteSource& source, const PeHeader& header,
                                                        std::uint64_t table_offset, DetectionNotices& notices) {
  const std::size_t count = header.number_of_sections;
  if (count == 0) return std::vector<SectionHeader>{};
  if (table_offset >= source.size()) return std::nullopt;
  std::vector<std::uint8_t> table(count * section_header_size + section_table_spare);
  if (source.read(table_offset, table) < 0) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%s %s", "Object table ", "Read error");
    notices.message(text.data());
    return std::nullopt;
  }
  return read_section_table(table, count);
}

// The PE32 or PE32+ image whose header copy starts `block`; the image stays MZ when this fails.
void detect_pe(ByteSource& source, const Block& block, ExecutableImage& image, DetectionNotices& notices) {
  const PeHeader header = read_pe_header(std::span(block).first(pe_header_copy_size));
  if (header.magic != pe32_magic && header.magic != pe32_plus_magic) {
    report(notices, "Unknow header magic: %.4X", header.magic);
    return;
  }
  const std::uint64_t table_offset =
      std::uint64_t{image.new_header_offset} + header.size_of_optional_header + section_table_header_distance;
  if (std::uint64_t{header.number_of_sections} * section_header_size + table_offset > header.size_of_headers) {
    notices.message("Sections count invalid");
  }
  std::optional<std::vector<SectionHeader>> sections = read_sections(source, header, table_offset, notices);
  if (!sections) return;
  PeImage pe(header, std::move(*sections), image.new_header_offset, source.size());
  image.i386 = header.machine == i386_machine;
  if (header.machine != (header.is_pe32_plus() ? amd64_machine : i386_machine)) {
    report(notices, "Machine %.4X is not supported", header.machine);
  }
  image.image_data_start = pe.image_data_start();
  image.code_ranges = pe.code_ranges();
  image.imports = read_imports(source, pe);
  image.exports = read_exports(source, pe);
  image.pe.emplace(std::move(pe));
  image.kind = FormatKind::pe;
}

}  // namespace

// The ELF image of a file that starts with the ELF signature; the file stays MZ unless its
// header is a whole little-endian ELF32 or ELF64 header.
void detect_elf(ByteSource& source, const Block& block, std::int64_t count, ExecutableImage& image) {
  const std::optional<ElfHeader> header = read_elf_header(std::span(block).first(static_cast<std::size_t>(count)));
  if (!header) return;
  ElfImage elf(*header, read_elf_segments(source, *header), source.size());
  image.code_ranges = elf.code_ranges();
  image.elf_sections = read_elf_sections(source, *header);
  image.elf.emplace(std::move(elf));
  image.kind = FormatKind::elf;
}

std::uint64_t ExecutableImage::address_to_offset(std::uint64_t address) const {
  if (elf) return elf->address_to_offset(address);
  return pe ? pe->address_to_offset(address) : address;
}

std::uint64_t ExecutableImage::offset_to_va(std::uint64_t offset) const {
  if (elf) return elf->offset_to_address(offset);
  return pe ? pe->offset_to_va(offset) : no_address;
}

bool ExecutableImage::addresses_pass_4gib() const {
  constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;
  if (elf) return elf->address_end() > four_gib;
  return pe && pe->address_end() > four_gib;
}

int ExecutableImage::code_width_at(std::uint64_t offset, FormatKind effective_kind) const {
  if (elf) return elf->code_width_at(offset);
  if (!mz_signature) return 0;
  if (effective_kind == FormatKind::pe && pe) return pe->code_width();
  return 16;
}

const FileSymbols& ExecutableImage::symbols(ByteSource& source) {
  if (symbols_) return *symbols_;
  FileSymbols& read = symbols_.emplace();
  if (elf) read_elf_symbols(source, elf->header(), elf_sections, read);
  if (pe) add_pe_symbols(imports, exports, pe->header().image_base, read);
  return read;
}

std::uint64_t ExecutableImage::entry_point_offset() const {
  if (elf) return elf->entry_point_offset();
  if (pe) {
    const std::uint32_t offset = pe->entry_point_offset();
    return offset == no_rva ? no_address : offset;
  }
  return mz_signature ? mz_entry_offset(first_header) : 0;
}

ExecutableImage detect_executable(ByteSource& source, DetectionNotices& notices) {
  ExecutableImage image;
  if (source.size() > largest_detected_file) return image;
  Block first_block;
  const std::int64_t first_count = read_block(source, 0, first_block);
  if (first_count <= 0) return image;
  if (has_elf_signature(first_block)) {
    detect_elf(source, first_block, first_count, image);
    return image;
  }
  if (!has_mz_signature(word_field(first_block, 0))) return image;
  image.mz_signature = true;
  image.first_header = read_mz_header(std::span(first_block).first(mz_header_size));
  image.new_header_offset = image.first_header.new_header_offset;
  image.image_data_start = image.new_header_offset;
  build_mz_chain(source, first_block, image, notices);
  Block new_header;
  if (read_block(source, image.new_header_offset, new_header) <= 0 || !has_pe_signature(new_header)) return image;
  detect_pe(source, new_header, image, notices);
  return image;
}

}  // namespace vorn
