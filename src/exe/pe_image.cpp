/*
 * Builds the image model from raw header and section-table bytes and answers translations between
 * file offsets, RVAs and VAs. The constructor first decides whether the image is flat (RVA equals
 * file offset), then caches each section's raw extent and mapped size, then the lowest offset a
 * section can hold. All later queries read those cached values. Sections with a zero raw extent
 * are skipped by the offset and RVA lookups. In a non-flat image, section data starts are rounded
 * down to 0x200 and sizes are rounded up to the file alignment, then cut at the next section's
 * start and at the end of the file.
 */
#include "exe/pe_image.h"

#include <algorithm>

#include "exe/byte_fields.h"

namespace vorn {

namespace {

constexpr std::uint32_t raw_start_granule = 0x200;
constexpr std::uint32_t flat_alignment_limit = 0x1000;
constexpr std::uint32_t code_characteristic = 0x00000020;
constexpr std::uint32_t execute_characteristic = 0x20000000;

// Values of 4 GiB or more saturate at 0xFFFFFFFF instead of wrapping when stored in the 32-bit
// extents.
std::uint32_t clamp_to_32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFF));
}

}  // namespace

PeHeader read_pe_header(std::span<const std::uint8_t> bytes) {
  PeHeader h;
  // Every field is read from the fixed 264-byte copy. The furthest read, the sixteenth directory's
  // size in PE32+, spans bytes 260 to 263 (132 + 4 + 8*15 + 4), so it stays inside the copy.
  std::copy_n(bytes.begin(), std::min(bytes.size(), h.bytes.size()), h.bytes.begin());
  const std::span<const std::uint8_t> copy = h.bytes;
  h.machine = word_field(copy, 4);
  h.number_of_sections = word_field(copy, 6);
  h.size_of_optional_header = word_field(copy, 20);
  h.magic = word_field(copy, 24);
  h.size_of_code = dword_field(copy, 28);
  h.address_of_entry_point = dword_field(copy, 40);
  // In PE32 the four bytes at 48 hold another field, so the 32-bit base is read at 52. PE32+ reads
  // eight bytes from 48.
  h.image_base = h.is_pe32_plus() ? qword_field(copy, 48) : dword_field(copy, 52);
  h.section_alignment = dword_field(copy, 56);
  h.file_alignment = dword_field(copy, 60);
  h.size_of_image = dword_field(copy, 80);
  h.size_of_headers = dword_field(copy, 84);
  // PE32+ widens the four stack and heap sizes to 64 bits, moving what follows them by 16.
  const std::size_t count_at = h.is_pe32_plus() ? 132 : 116;
  h.number_of_rva_and_sizes = dword_field(copy, count_at);
  // The stored count may be as large as 0xFFFFFFFF, but at most sixteen entries are read. A count
  // of 6 leaves directories 6 to 15 at zero.
  const std::size_t held = std::min<std::size_t>(h.number_of_rva_and_sizes, data_directory_count);
  for (std::size_t i = 0; i < held; ++i) {
    const std::size_t at = count_at + 4 + 8 * i;
    h.directories[i] = DataDirectory{dword_field(copy, at), dword_field(copy, at + 4)};
  }
  return h;
}

std::string_view SectionHeader::name_text() const {
  // A name with no NUL in its 8 characters runs to name.end() and has length 8.
  const auto end = std::find(name.begin(), name.end(), '\0');
  return {name.data(), static_cast<std::size_t>(end - name.begin())};
}

std::vector<SectionHeader> read_section_table(std::span<const std::uint8_t> bytes, std::size_t count) {
  std::vector<SectionHeader> sections(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Record i starts at i * 40, with the 8 name bytes first and the numeric fields at 8 to 36
    // within it.
    const std::size_t at = i * section_header_size;
    SectionHeader& s = sections[i];
    for (std::size_t c = 0; c < s.name.size(); ++c) s.name[c] = static_cast<char>(byte_field(bytes, at + c));
    s.virtual_size = dword_field(bytes, at + 8);
    s.virtual_address = dword_field(bytes, at + 12);
    s.size_of_raw_data = dword_field(bytes, at + 16);
    s.pointer_to_raw_data = dword_field(bytes, at + 20);
    s.pointer_to_relocations = dword_field(bytes, at + 24);
    s.pointer_to_linenumbers = dword_field(bytes, at + 28);
    s.number_of_relocations = word_field(bytes, at + 32);
    s.number_of_linenumbers = word_field(bytes, at + 34);
    s.characteristics = dword_field(bytes, at + 36);
  }
  return sections;
}

PeImage::PeImage(const PeHeader& header, std::vector<SectionHeader> sections, std::uint32_t new_header_offset,
                 std::uint64_t file_size)
    : header_(header), sections_(std::move(sections)), new_header_offset_(new_header_offset), file_size_(file_size) {
  // A zero alignment counts as its default, so only stated small equal alignments make a file flat.
  flat_ = header_.number_of_sections == 0 || (header_.effective_section_alignment() < flat_alignment_limit &&
                                              header_.effective_section_alignment() == header_.effective_file_alignment());
  // compute_extents calls raw_start, which reads flat_, and compute_image_data_start reads
  // extents_, so these two calls must run in this order after flat_ is set.
  compute_extents();
  compute_image_data_start();
}

std::uint64_t PeImage::raw_start(std::size_t index) const {
  const std::uint32_t pointer = sections_[index].pointer_to_raw_data;
  // A pointer of 0x3F0 starts the section at 0x200 in a non-flat image; a flat image uses the
  // pointer unchanged.
  return flat_ ? pointer : pointer & ~(raw_start_granule - 1);
}

// Each section's data reaches at most to the next section's data and to the end of the file.
// The next start is found in the sorted list of starts, so a table of 65535 sections takes no
// quadratic time.
void PeImage::compute_extents() {
  // Only sections with file data add a start, so an empty section never cuts short the one before
  // it.
  std::vector<std::uint64_t> starts;
  for (std::size_t k = 0; k < sections_.size(); ++k) {
    if (raw_start(k) != 0 && sections_[k].size_of_raw_data != 0) starts.push_back(raw_start(k));
  }
  std::sort(starts.begin(), starts.end());
  extents_.assign(sections_.size(), SectionExtent{});
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const SectionHeader& s = sections_[i];
    std::uint64_t raw = 0;
    if (s.size_of_raw_data != 0 && s.pointer_to_raw_data != 0) {
      const std::uint64_t start = raw_start(i);
      raw = flat_ ? s.size_of_raw_data : round_up(s.size_of_raw_data, header_.effective_file_alignment());
      // upper_bound finds the first start strictly greater than this one, so two sections sharing
      // a start do not cut each other to zero. With starts 0x400, 0x400 and 0x1000, a section at
      // 0x400 rounded to 0x1200 is cut to 0xC00.
      const auto next = std::upper_bound(starts.begin(), starts.end(), start);
      if (next != starts.end()) raw = std::min(raw, *next - start);
      // A section that starts past the end of the file holds nothing of it.
      raw = start >= file_size_ ? 0 : std::min(raw, file_size_ - start);
    }
    // Example: a virtual size of 0x1234 with alignment 0x1000 rounds to 0x2000; a raw extent of
    // 0x1400 then caps it at 0x1400, so mapping never claims bytes the file lacks. With a raw
    // extent of 0 there is no cap, but lookups skip such sections.
    std::uint64_t mapped = s.virtual_size != 0 ? s.virtual_size : s.size_of_raw_data;
    mapped = round_up(mapped, header_.effective_section_alignment());
    if (raw != 0 && mapped > raw) mapped = raw;
    extents_[i] = SectionExtent{clamp_to_32(raw), clamp_to_32(mapped)};
  }
}

void PeImage::compute_image_data_start() {
  // Outside flat images, the start defaults to the new header's offset, and a section whose
  // rounded start lies below that offset lowers it.
  image_data_start_ = new_header_offset_;
  if (flat_) {
    image_data_start_ = 0;
    return;
  }
  const SectionHeader* lowest = nullptr;
  std::size_t lowest_index = 0;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (extents_[i].raw_extent == 0) continue;
    // The lowest section is picked by its stored pointer, then its rounded-down start is compared
    // with the new header's offset.
    if (lowest == nullptr || sections_[i].pointer_to_raw_data < lowest->pointer_to_raw_data) {
      lowest = &sections_[i];
      lowest_index = i;
    }
  }
  if (lowest != nullptr && raw_start(lowest_index) < new_header_offset_) {
    image_data_start_ = static_cast<std::uint32_t>(raw_start(lowest_index));
  }
}

int PeImage::offset_to_section(std::uint64_t offset) const {
  if ((offset >> 32) == 0 && offset < image_data_start_) return -1;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (extents_[i].raw_extent == 0) continue;
    const std::uint64_t start = raw_start(i);
    // Both the raw extent and the mapped size must contain the offset, so padding past a section's
    // mapped part belongs to no section.
    if (offset >= start && offset < raw_end(i) && static_cast<std::uint32_t>(offset - start) < extents_[i].mapped_size)
      return static_cast<int>(i);
  }
  return -1;
}

int PeImage::rva_to_section(std::uint32_t rva) const {
  // RVA 0, and any RVA at or past SizeOfImage, maps to no section. When sections overlap, the
  // first one in table order wins.
  if (rva == 0 || rva >= header_.size_of_image) return -1;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (extents_[i].raw_extent == 0) continue;
    const std::uint64_t start = sections_[i].virtual_address;
    if (rva >= start && rva < start + extents_[i].mapped_size) return static_cast<int>(i);
  }
  return -1;
}

std::uint32_t PeImage::rva_to_offset(std::uint32_t rva) const {
  // A flat image passes the RVA through even past the end of the file; mapped_run bounds it
  // against the file.
  if (flat_) return rva;
  const int section = rva_to_section(rva);
  if (section >= 0) {
    const auto i = static_cast<std::size_t>(section);
    return static_cast<std::uint32_t>(raw_start(i) + (rva - sections_[i].virtual_address));
  }
  // An RVA outside every section but below SizeOfHeaders keeps its value: 0x80 maps to offset 0x80
  // when the headers span 0x400.
  return rva < header_.size_of_headers ? rva : no_rva;
}

std::uint64_t PeImage::mapped_run(std::uint32_t rva) const {
  const std::uint32_t offset = rva_to_offset(rva);
  // Example: a section starting at 0x400 with mapped size 0x600, and an RVA mapping to 0x900,
  // gives a run of 0x100.
  if (offset == no_rva || offset >= file_size_) return 0;
  std::uint64_t end = file_size_;
  if (!flat_) {
    const int section = rva_to_section(rva);
    end = section < 0 ? header_.size_of_headers
                      : raw_start(static_cast<std::size_t>(section)) + mapped_size(static_cast<std::size_t>(section));
  }
  const std::uint64_t limit = std::min(end, file_size_);
  return offset < limit ? limit - offset : 0;
}

std::uint32_t PeImage::va_to_rva(std::uint64_t va) const {
  if (va == no_address) return no_rva;
  // A value below the image base is taken as an RVA already; a value at or above the base has the
  // base subtracted.
  if (va >= header_.image_base) va -= header_.image_base;
  if (va > header_.size_of_image || (va >> 32) != 0) return no_rva;
  return static_cast<std::uint32_t>(va);
}

std::uint32_t PeImage::va_to_offset(std::uint64_t va) const {
  const std::uint32_t rva = va_to_rva(va);
  return rva == no_rva ? no_rva : rva_to_offset(rva);
}

std::uint64_t PeImage::address_to_offset(std::uint64_t address) const {
  const std::uint32_t offset = va_to_offset(address);
  if (offset != no_rva) return offset;
  // When the VA reading maps nowhere, the same value is tried as an RVA. With base 0x1000 and
  // address 0x3000, the VA reading gives RVA 0x2000; if that maps nowhere, 0x3000 itself is tried.
  if ((address >> 32) != 0 || address > header_.size_of_image) return no_address;
  const std::uint32_t from_rva = rva_to_offset(static_cast<std::uint32_t>(address));
  return from_rva == no_rva ? no_address : from_rva;
}

std::uint64_t PeImage::offset_to_va(std::uint64_t offset) const {
  const std::uint64_t base = header_.image_base;
  // A flat image shows base plus offset for offsets below SizeOfImage. A non-flat image does the
  // same for header bytes outside every section, up to SizeOfHeaders.
  if (flat_) return offset >= header_.size_of_image ? no_address : base + offset;
  const int section = offset_to_section(offset);
  if (section < 0) return offset >= header_.size_of_headers ? no_address : base + offset;
  const auto i = static_cast<std::size_t>(section);
  const auto rva = static_cast<std::uint32_t>(sections_[i].virtual_address + (offset - raw_start(i)));
  return base + rva;
}

std::uint64_t PeImage::address_end() const {
  // The reach starts at the headers (or the whole image when flat) and grows to the furthest
  // section end. The 64-bit sum cannot wrap: virtual address 0xFFFFF000 plus 0x2000 gives
  // 0x100001000.
  std::uint64_t reach = flat_ ? header_.size_of_image : header_.size_of_headers;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (extents_[i].raw_extent == 0) continue;
    reach = std::max(reach, std::uint64_t{sections_[i].virtual_address} + extents_[i].mapped_size);
  }
  return header_.image_base + reach;
}

std::uint64_t PeImage::header_offset_to_file(std::uint32_t n) const {
  return n == 0 ? 0 : std::uint64_t{new_header_offset_} + n;
}

std::uint64_t PeImage::section_table_offset() const {
  // Example: new header at 0x80 and a 0xE0-byte optional header give 0x80 + 0xE0 + 0x18 = 0x178.
  return header_offset_to_file(header_.size_of_optional_header + static_cast<std::uint32_t>(section_table_header_distance));
}

Overlay PeImage::overlay() const {
  const SectionHeader* highest = nullptr;
  std::size_t highest_index = 0;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (extents_[i].raw_extent == 0) continue;
    // The strict comparison keeps the first of equal pointers, and it compares against 0 until a
    // section is chosen.
    if (sections_[i].pointer_to_raw_data > (highest != nullptr ? highest->pointer_to_raw_data : 0)) {
      highest = &sections_[i];
      highest_index = i;
    }
  }
  if (highest == nullptr) return {};
  // The overlay begins at the chosen section's raw end rounded up to the file alignment: 0x1A30
  // with alignment 0x200 gives 0x1C00. Nothing is returned when that is at or past the end of the
  // file.
  const std::uint64_t start = round_up(raw_end(highest_index), header_.effective_file_alignment());
  if (start >= file_size_) return {};
  return {start, file_size_ - start};
}

int PeImage::code_width() const {
  // PE32 images count as 32-bit code whatever their machine field holds.
  if (!header_.is_pe32_plus()) return 32;
  return header_.machine == amd64_machine ? 64 : 0;
}

std::vector<CodeRange> PeImage::code_ranges() const {
  const int entry_section = rva_to_section(header_.address_of_entry_point);
  std::vector<CodeRange> ranges;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    const std::uint32_t flags = sections_[i].characteristics;
    // A section counts as code when it has either the code-contents or the execute flag; the entry
    // point's section counts in any case.
    const bool code = (flags & (code_characteristic | execute_characteristic)) != 0;
    if (!code && entry_section != static_cast<int>(i)) continue;
    const CodeRange range{raw_start(i), raw_start(i) + extents_[i].mapped_size};
    // Ranges starting at 0, empty ones, and ones reaching past the file are dropped. The sort is
    // needed because table order need not follow file order.
    if (range.start != 0 && range.start < range.end && range.end <= file_size_) ranges.push_back(range);
  }
  std::sort(ranges.begin(), ranges.end(), [](const CodeRange& a, const CodeRange& b) { return a.start < b.start; });
  return ranges;
}

}  // namespace vorn
