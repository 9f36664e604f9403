#include <gtest/gtest.h>

#include <vector>

#include "exe_fixtures.h"
#include "exe_test_support.h"

namespace vorn {
namespace {

using testing::build_pe;
using testing::detect;
using testing::PeLayout;
using testing::SectionLayout;
using testing::typical_pe;

PeImage image_of(const PeLayout& layout) {
  const testing::Detected found = detect(build_pe(layout));
  EXPECT_TRUE(found.image.is_pe());
  return *found.image.pe;
}

constexpr std::uint64_t none = no_address;

TEST(PeImageModel, ExtentsOfATypicalImage) {
  const PeImage pe = image_of(typical_pe());
  ASSERT_EQ(pe.sections().size(), 4u);
  EXPECT_EQ(pe.sections()[1].name_text(), ".rdata");
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
      {0x200, 0x200}, {0x200, 0x200}, {0x200, 0x200}, {0, 0x1000}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pe.raw_extent(i), expected[i].first);
    EXPECT_EQ(pe.mapped_size(i), expected[i].second) << "the virtual size aligned, at most the raw extent";
  }
  EXPECT_FALSE(pe.flat());
}

// Offsets to addresses and typed addresses to offsets in the typical image.
TEST(PeImageModel, TranslationsOfATypicalImage) {
  const PeImage pe = image_of(typical_pe());
  struct OffsetCase {
    std::uint64_t offset;
    std::uint64_t va;
  };
  const std::vector<OffsetCase> offsets = {
      {0x0, 0x400000},          // the DOS stub: below the image-data start, yet in the headers
      {0x300, 0x400300},        // the headers map one to one
      {0x450, 0x401050},        // .text
      {0x7FF, 0x4021FF},        // the last byte of .rdata
      {0x9FF, 0x4031FF},        // the last byte of the file, in .data
      {0xA00, none},            // the end of the file lies in no section and past the headers
      {std::uint64_t{1} << 32, none},
  };
  for (const OffsetCase& c : offsets) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(pe.offset_to_va(c.offset), c.va);
  }
  struct AddressCase {
    std::uint64_t address;
    std::uint64_t offset;
  };
  const std::vector<AddressCase> addresses = {
      {0x401050, 0x450},
      {0x1050, 0x450},           // below the image base: an RVA
      {0x400000, 0},             // RVA 0 is the first header byte
      {0x400200, 0x200},
      {0x402100, 0x700},
      {0x404010, none},          // .bss has no bytes in the file
      {0x4010, none},
      {0x405000, none},          // SizeOfImage itself maps to nothing
      {0x401000 + (std::uint64_t{1} << 32), none},
  };
  for (const AddressCase& c : addresses) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(pe.address_to_offset(c.address), c.offset);
  }
  EXPECT_EQ(pe.rva_to_section(0), -1) << "RVA 0 never lies in a section";
  EXPECT_EQ(pe.rva_to_offset(0), 0u);
  EXPECT_EQ(pe.va_to_rva(0x3FFF), 0x3FFFu) << "a VA below the image base is taken as an RVA";
  EXPECT_EQ(pe.va_to_rva(0x3FFFFF), no_rva) << "and must not exceed SizeOfImage";
  EXPECT_EQ(pe.va_to_rva(0x400123), 0x123u);
  EXPECT_EQ(pe.va_to_rva(none), no_rva);
  EXPECT_EQ(pe.offset_to_section(0x10), -1);
  EXPECT_EQ(pe.offset_to_section(0x600), 1);
  EXPECT_EQ(pe.header_offset_to_file(0), 0u);
  EXPECT_EQ(pe.section_table_offset(), 0x178u);
}

// A 32-bit base plus an RVA can pass 4 GiB: the translations keep the carry both ways, and
// the image says where its addresses end.
TEST(PeImageModel, AddressesPast4GiB) {
  PeLayout layout;
  layout.image_base = 0xFFFF0000;
  layout.size_of_image = 0x11000;
  layout.sections = {{".text", 0x1000, 0x10000, 0x200, 0x400}};
  const PeImage high = image_of(layout);
  const std::uint64_t four_gib = std::uint64_t{1} << 32;
  EXPECT_EQ(high.offset_to_va(0x410), four_gib + 0x10);
  EXPECT_EQ(high.offset_to_va(0x10), 0xFFFF0010u) << "the headers lie below 4 GiB";
  EXPECT_EQ(high.address_to_offset(four_gib + 0x10), 0x410u);
  EXPECT_EQ(high.address_to_offset(0x10010), 0x410u) << "the RVA form";
  EXPECT_EQ(high.address_end(), four_gib + 0x200) << "the section's mapped size is its raw extent";
  EXPECT_EQ(image_of(typical_pe()).address_end(), 0x403200u) << ".bss has no bytes and no addresses shown";
}

TEST(PeImageModel, RawStartsRoundDownTo512WhateverTheFileAlignment) {
  PeLayout layout = typical_pe();
  layout.file_alignment = 0x1000;
  layout.sections = {{"odd", 0x100, 0x1000, 0x100, 0x3FF, 0x60000020}};
  const PeImage pe = image_of(layout);
  EXPECT_EQ(pe.raw_start(0), 0x200u);
  EXPECT_EQ(pe.raw_extent(0), 0x2FFu) << "clipped at the end of the file (0x4FF)";
  EXPECT_EQ(pe.offset_to_va(0x200), 0x401000u);
  EXPECT_EQ(pe.address_to_offset(0x4010FF), 0x2FFu);
}

TEST(PeImageModel, SectionsAreClippedAtTheNextSectionAndTheFileEnd) {
  PeLayout layout = typical_pe();
  layout.sections = {
      {"long", 0x2000, 0x1000, 0x800, 0x400, 0x60000020},   // its raw data runs into "next"
      {"next", 0x200, 0x3000, 0x200, 0x600, 0x40000040},
      {"cut", 0x2000, 0x4000, 0x1000, 0x800, 0x40000040},   // runs past the end of the file
      {"away", 0x200, 0x6000, 0x200, 0x2000, 0x40000040},   // starts past the end of the file
  };
  layout.file_size = 0x900;
  layout.size_of_image = 0x7000;
  const PeImage pe = image_of(layout);
  EXPECT_EQ(pe.raw_extent(0), 0x200u);
  EXPECT_EQ(pe.mapped_size(0), 0x200u);
  EXPECT_EQ(pe.raw_extent(2), 0x100u);
  EXPECT_EQ(pe.mapped_size(2), 0x100u);
  EXPECT_EQ(pe.raw_extent(3), 0u) << "nothing of it is in the file";
  EXPECT_EQ(pe.address_to_offset(0x401200), none) << "past what the file holds of the section";
  EXPECT_EQ(pe.address_to_offset(0x4040FF), 0x8FFu);
  EXPECT_EQ(pe.address_to_offset(0x406000), none);
  EXPECT_EQ(pe.offset_to_va(0x5FF), 0x4011FFu);
}

TEST(PeImageModel, FlatImages) {
  PeLayout none_at_all = typical_pe();
  none_at_all.sections.clear();
  none_at_all.size_of_image = 0x800;
  none_at_all.file_size = 0x1000;
  PeImage pe = image_of(none_at_all);
  EXPECT_TRUE(pe.flat());
  EXPECT_EQ(pe.address_to_offset(0x400123), 0x123u);
  EXPECT_EQ(pe.address_to_offset(0x7FF), 0x7FFu);
  EXPECT_EQ(pe.offset_to_va(0x7FF), 0x4007FFu);
  EXPECT_EQ(pe.offset_to_va(0x800), none) << "offsets at SizeOfImage and beyond have no address";

  PeLayout small_alignment = typical_pe();
  small_alignment.section_alignment = 0x200;
  small_alignment.file_alignment = 0x200;
  small_alignment.sections = {{".text", 0x100, 0x3FF, 0x100, 0x3FF, 0x60000020}};
  pe = image_of(small_alignment);
  EXPECT_TRUE(pe.flat());
  EXPECT_EQ(pe.raw_start(0), 0x3FFu) << "a flat image's raw data is not rounded";
  EXPECT_EQ(pe.address_to_offset(0x400450), 0x450u);
  EXPECT_EQ(pe.offset_to_va(0x450), 0x400450u);

  PeLayout zero_alignments = typical_pe();
  zero_alignments.section_alignment = 0;
  zero_alignments.file_alignment = 0;
  pe = image_of(zero_alignments);
  EXPECT_FALSE(pe.flat()) << "zero alignments count as their defaults";
  EXPECT_EQ(pe.mapped_size(3), 0x1000u);
  EXPECT_EQ(pe.address_to_offset(0x401050), 0x450u);
}

TEST(PeImageModel, OverlayEntryPointAndCodeRanges) {
  PeLayout layout = typical_pe();
  EXPECT_EQ(image_of(layout).overlay().length, 0u);
  layout.file_size = 0xC34;
  Overlay overlay = image_of(layout).overlay();
  EXPECT_EQ(overlay.start, 0xA00u);
  EXPECT_EQ(overlay.length, 0x234u);
  EXPECT_EQ(image_of(layout).entry_point_offset(), 0x400u);

  layout.entry_point = 0x4010;  // in .bss
  EXPECT_EQ(image_of(layout).entry_point_offset(), no_rva);

  layout = typical_pe();
  layout.sections[0].raw_pointer = 0x800;  // .text after .data in the file
  layout.sections[2].raw_pointer = 0x400;
  layout.sections[2].characteristics = 0xE0000020;
  layout.entry_point = 0x2010;              // in .rdata, which is no code by its flags
  const std::vector<CodeRange> ranges = image_of(layout).code_ranges();
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges[0].start, 0x400u);
  EXPECT_EQ(ranges[0].end, 0x600u);
  EXPECT_EQ(ranges[1].start, 0x600u);
  EXPECT_EQ(ranges[2].start, 0x800u);
  EXPECT_EQ(ranges[2].end, 0xA00u);
}

// Many sections with sizes near 4 GiB: each is clipped at the next, none reaches past the file.
TEST(PeImageModel, ThousandsOfSectionsWithHugeSizes) {
  PeLayout layout = typical_pe();
  layout.sections.clear();
  for (int i = 0; i < 2000; ++i) {
    layout.sections.push_back({"s", 0xFFFFFFFF, static_cast<std::uint32_t>(0x1000 * (i + 1)), 0xFFFFFFFF,
                             static_cast<std::uint32_t>(0x20000 + 0x200 * i), 0x60000020});
  }
  layout.size_of_headers = 0x20000;
  layout.size_of_image = 0xFFFFFFFF;
  layout.file_size = 0x20000 + 0x200 * 2000;
  const PeImage pe = image_of(layout);
  for (std::size_t i = 0; i < pe.sections().size(); ++i) {
    ASSERT_EQ(pe.raw_extent(i), 0x200u) << i;
    ASSERT_LE(pe.raw_end(i), layout.file_size);
  }
  EXPECT_EQ(pe.address_to_offset(0x400000 + 0x1000 * 2000 + 0x1FF), 0x20000u + 0x200 * 1999 + 0x1FF);
}

}  // namespace
}  // namespace vorn
