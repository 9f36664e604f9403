#include <gtest/gtest.h>

#include <vector>

#include "exe/mz_header.h"
#include "exe_fixtures.h"
#include "exe_test_support.h"

namespace vorn {
namespace {

using testing::build_mz;
using testing::build_pe;
using testing::detect;
using testing::Detected;
using testing::MzLayout;
using testing::put_u16;
using testing::typical_pe;

void append(std::vector<std::uint8_t>& file, std::size_t at, const std::vector<std::uint8_t>& image) {
  if (file.size() < at + image.size()) file.resize(at + image.size());
  std::copy(image.begin(), image.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

// A DOS program of 0x230 bytes with relocations stored out of order, an overlay MZ image right
// after it (at its size rounded to 16) based at segment 0x1000, and a third image that the
// walk finds only at the next 512-byte page of the second.
std::vector<std::uint8_t> three_images() {
  MzLayout first;
  first.image_size = 0x230;
  first.relocations = {{0x10, 0x0001}, {0x04, 0x0000}, {0x22, 0x0000}};
  MzLayout overlay;
  overlay.image_size = 0x100;
  overlay.overlay_number = 1;
  overlay.swapped_signature = true;
  overlay.relocations = {{0x04, 0x1002}, {0x00, 0x1000}};
  MzLayout third;
  third.image_size = 0x40;
  third.header_paragraphs = 4;
  std::vector<std::uint8_t> file = build_mz(first);
  append(file, 0x230, build_mz(overlay));
  append(file, 0x430, build_mz(third));
  return file;
}

TEST(MzChain, ImagesBackToBackAndAtTheNextPage) {
  const Detected found = detect(three_images());
  const auto& chain = found.image.chain.elements();
  ASSERT_EQ(chain.size(), 3u);
  const std::vector<MzChainElement> expected = {
      {0x000, 0x400, 0x080, 0}, {0x230, 0x430, 0x2B0, 1}, {0x430, 0x630, 0x470, 2}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chain[i].start, expected[i].start);
    EXPECT_EQ(chain[i].end, expected[i].end);
    EXPECT_EQ(chain[i].load_module_start, expected[i].load_module_start);
    EXPECT_EQ(chain[i].sequence, expected[i].sequence);
  }
  EXPECT_EQ(found.image.chain.find(0x10), 0);
  EXPECT_EQ(found.image.chain.find(0x240), 1);
  EXPECT_EQ(found.image.chain.find(0x430), 2) << "the newest element answers first";
  EXPECT_EQ(found.image.chain.find(0x631), -1);
  EXPECT_TRUE(found.messages.empty());
}

TEST(DosFixups, EveryPatchedByteOfEveryImage) {
  const Detected found = detect(three_images());
  const FixupTables& fixups = found.image.fixups;
  ASSERT_EQ(fixups.tables().size(), 2u);
  EXPECT_EQ(fixups.tables()[0].offsets, (std::vector<std::uint32_t>{0x84, 0x85, 0xA0, 0xA1, 0xA2, 0xA3}))
      << "sorted, both bytes of each word";
  EXPECT_EQ(fixups.tables()[1].offsets, (std::vector<std::uint32_t>{0x2B0, 0x2B1, 0x2D4, 0x2D5}))
      << "the overlay is based at its smallest segment, inside its own load module";
  const std::vector<std::pair<std::uint64_t, bool>> bytes = {
      {0x83, false}, {0x84, true}, {0x85, true}, {0x86, false}, {0xA3, true}, {0xA4, false},
      {0x2B0, true}, {0x2D5, true}, {0x2D6, false}, {0, false}, {std::uint64_t{1} << 32 | 0x84, false}};
  for (const auto& [offset, patched] : bytes) EXPECT_EQ(fixups.is_fixup_byte(offset), patched) << std::hex << offset;
}

TEST(DosFixups, TablesOutsideTheHeaderOrTheFileAreIgnored) {
  MzLayout outside_header;
  outside_header.header_paragraphs = 4;
  outside_header.relocations = {{0x10, 0}};  // at 0x40: its last byte lies beyond 4 paragraphs
  EXPECT_TRUE(detect(build_mz(outside_header)).image.fixups.empty());

  MzLayout past_the_file;
  past_the_file.header_paragraphs = 64;
  past_the_file.image_size = 0x100;
  past_the_file.relocations.assign(100, {0x10, 0});
  std::vector<std::uint8_t> bytes = build_mz(past_the_file);
  bytes.resize(0x100);
  const Detected found = detect(bytes);
  EXPECT_TRUE(found.image.fixups.empty());
  EXPECT_TRUE(found.messages.empty());

  // A PE file whose PE header lies in the first 512 bytes: the stub's relocations count not.
  std::vector<std::uint8_t> pe = build_pe(typical_pe());
  put_u16(pe, 0x06, 1);
  put_u16(pe, 0x08, 8);
  const Detected pe_found = detect(pe);
  EXPECT_TRUE(pe_found.image.fixups.empty());
  EXPECT_EQ(pe_found.image.chain.elements().size(), 1u);
}

TEST(MzChain, CandidatesThatDoNotAdvanceEndTheWalk) {
  MzLayout empty;
  empty.image_size = 0;  // the next candidate is the header itself
  std::vector<std::uint8_t> bytes = build_mz(empty);
  EXPECT_EQ(detect(bytes).image.chain.elements().size(), 1u);

  // Thousands of 32-byte images in a row: the walk stops at the chain's limit.
  std::vector<std::uint8_t> many;
  MzLayout tiny;
  tiny.image_size = 32;
  tiny.header_paragraphs = 2;
  tiny.relocation_table = 0;
  for (std::size_t at = 0; at < 32 * 3000; at += 32) {
    const std::vector<std::uint8_t> image = build_mz(tiny);
    append(many, at, std::vector<std::uint8_t>(image.begin(), image.begin() + 32));
  }
  EXPECT_EQ(detect(many).image.chain.elements().size(), MzChain::max_elements);
}

// Headers 32 bytes apart whose relocation tables all point at one large table in their huge
// headers (stored in order, so no sorting slows the test): the tables stop at the budget, with
// one message.
TEST(DosFixups, OverlappingHeadersStopAtTheBudget) {
  constexpr std::size_t shared_table = 0x2000;
  std::vector<std::uint8_t> file(0x60000);
  for (std::size_t at = 0; at < 32 * 200; at += 32) {
    testing::put_text(file, at, "MZ");
    put_u16(file, at + 0x02, 32);       // 32 bytes on the one page
    put_u16(file, at + 0x04, 1);
    put_u16(file, at + 0x06, 0xFFFF);   // relocations
    put_u16(file, at + 0x08, 0x5000);   // header paragraphs
    put_u16(file, at + 0x18, static_cast<std::uint16_t>(shared_table - at));
  }
  for (std::uint16_t entry = 0; entry < 0xFFFF; ++entry) put_u16(file, shared_table + 4 * entry + 2, entry);
  const Detected found = detect(file);
  EXPECT_EQ(found.image.chain.elements().size(), 200u);
  EXPECT_LE(found.image.fixups.offset_count(), FixupTables::offset_budget);
  EXPECT_GT(found.image.fixups.offset_count(), FixupTables::offset_budget / 2);
  EXPECT_EQ(found.messages, std::vector<std::string>{"Fixups: not enough memory"});
}

TEST(MzHeader, FieldsSizesAndEntry) {
  MzLayout layout;
  layout.image_size = 0x3F1;
  layout.cs = 0x12;
  layout.ip = 0x34;
  layout.new_header_offset = 0x400;
  const MzHeader header = read_mz_header(build_mz(layout));
  EXPECT_EQ(mz_image_size(header), 0x3F1u);
  EXPECT_EQ(mz_entry_offset(header), (0x12u + 8) * 16 + 0x34);
  EXPECT_EQ(mz_new_exe_offset(header), 0x400u);
  MzHeader old_layout = header;
  old_layout.relocation_table = 0x1C;
  EXPECT_EQ(mz_new_exe_offset(old_layout), 0u) << "a table at 0x1C leaves no room for e_lfanew";
  MzHeader no_pages = header;
  no_pages.pages = 0;
  EXPECT_EQ(mz_image_size(no_pages), 0u);
  MzHeader whole_pages = header;
  whole_pages.bytes_on_last_page = 0;
  EXPECT_EQ(mz_image_size(whole_pages), 2u * 512);
}

}  // namespace
}  // namespace vorn
