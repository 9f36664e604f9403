/*
 * Tests how executable detection sorts byte files into MZ or PE, which notices it records, and how
 * long its header chain grows. Each table case builds a file from the typical PE layout, either by
 * editing layout fields before build_pe or by patching the built bytes. Kind, presence of PE data,
 * messages and chain length are then checked together. Later tests cover the new-header offset,
 * the image-data start, a 4 GiB source rejected without any read, and a failed section-table read
 * that leaves the file MZ.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "exe_test_support.h"

namespace vorn {
namespace {

using testing::build_mz;
using testing::build_pe;
using testing::detect;
using testing::Detected;
using testing::MzLayout;
using testing::PeLayout;
using testing::put_u16;
using testing::put_u32;
using testing::typical_pe;

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A file and what detection makes of it.
struct DetectionCase {
  const char* what;
  std::function<std::vector<std::uint8_t>()> file;
  FormatKind kind;
  std::vector<std::string> messages;
  std::size_t chain_length;
};

// Starts from typical_pe and applies one edit, so each case differs from the typical layout only
// in the fields it sets.
PeLayout with(std::function<void(PeLayout&)> change) {
  PeLayout layout = typical_pe();
  change(layout);
  return layout;
}

// Patches bytes after build_pe has written them, for values placed straight at fixed file offsets.
std::vector<std::uint8_t> typical_with(std::function<void(std::vector<std::uint8_t>&)> change) {
  std::vector<std::uint8_t> bytes = build_pe(typical_pe());
  change(bytes);
  return bytes;
}

TEST(ExecutableDetection, KindsMessagesAndChains) {
  // Files without an MZ or ZM start give a chain of length 0, and any file with one gives length
  // 1. Expected messages are listed in the order they are recorded.
  const std::vector<DetectionCase> cases = {
      {"an empty file", [] { return std::vector<std::uint8_t>{}; }, FormatKind::mz, {}, 0},
      {"a text file", [] { return bytes_of("Hello, this is text and no program at all"); }, FormatKind::mz, {}, 0},
      {"a lone M", [] { return bytes_of("M"); }, FormatKind::mz, {}, 0},
      {"MZ", [] { return build_mz({}); }, FormatKind::mz, {}, 1},
      {"ZM", [] { MzLayout layout; layout.swapped_signature = true; return build_mz(layout); }, FormatKind::mz, {}, 1},
      {"just the signature", [] { return bytes_of("MZ"); }, FormatKind::mz, {}, 1},
      {"a typical PE", [] { return build_pe(typical_pe()); }, FormatKind::pe, {}, 1},
      {"PE32+ of the AMD64",
       [] { return build_pe(with([](PeLayout& s) { s.magic = 0x20B; s.machine = 0x8664; s.size_of_optional_header = 0xF0; })); },
       FormatKind::pe, {}, 1},
      {"PE32+ of the i386 stays PE", [] { return build_pe(with([](PeLayout& s) { s.magic = 0x20B; })); },
       FormatKind::pe, {"Machine 014C is not supported"}, 1},
      {"another magic", [] { return build_pe(with([](PeLayout& s) { s.magic = 0x107; })); }, FormatKind::mz,
       {"Unknow header magic: 0107"}, 1},
      {"another machine stays PE", [] { return build_pe(with([](PeLayout& s) { s.machine = 0x8664; })); },
       FormatKind::pe, {"Machine 8664 is not supported"}, 1},
      {"a section table past SizeOfHeaders", [] { return build_pe(with([](PeLayout& s) { s.size_of_headers = 0x200; })); },
       FormatKind::pe, {"Sections count invalid"}, 1},
      {"both warnings in order",
       [] { return build_pe(with([](PeLayout& s) { s.size_of_headers = 0x200; s.machine = 0x01C0; })); },
       FormatKind::pe, {"Sections count invalid", "Machine 01C0 is not supported"}, 1},
      {"e_lfanew past the end", [] { return typical_with([](auto& b) { put_u32(b, 0x3C, 0x100000); }); },
       FormatKind::mz, {}, 1},
      {"e_lfanew into nowhere", [] { return typical_with([](auto& b) { put_u32(b, 0x3C, 0x500); }); },
       FormatKind::mz, {}, 1},
      {"a header cut after the signature",
       [] {
         auto bytes = build_pe(typical_pe());
         // Keeping 0x86 bytes leaves the four-byte signature at 0x80 and two bytes more. The
         // optional header's magic then reads as 0000 and the file stays MZ.
         bytes.resize(0x86);
         return bytes;
       },
       FormatKind::mz, {"Unknow header magic: 0000"}, 1},
      {"SizeOfOptionalHeader 0xFFFF puts the table past the end",
       [] { return typical_with([](auto& b) { put_u16(b, 0x80 + 20, 0xFFFF); }); }, FormatKind::mz,
       {"Sections count invalid"}, 1},
      {"SizeOfOptionalHeader 0 reads the optional header as sections",
       [] { return typical_with([](auto& b) { put_u16(b, 0x80 + 20, 0); }); }, FormatKind::pe, {}, 1},
      {"NumberOfSections 65535 in a small file",
       [] { return typical_with([](auto& b) { put_u16(b, 0x86, 0xFFFF); }); }, FormatKind::pe,
       {"Sections count invalid"}, 1},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds fresh bytes through its own lambda, so no case sees another's edits.
    const Detected found = detect(c.file());
    EXPECT_EQ(found.image.kind, c.kind);
    // PE data is present exactly when the kind is PE. A bad machine keeps it, but a bad magic
    // drops it.
    EXPECT_EQ(found.image.pe.has_value(), c.kind == FormatKind::pe);
    EXPECT_EQ(found.messages, c.messages);
    EXPECT_EQ(found.image.chain.elements().size(), c.chain_length);
  }
}

TEST(ExecutableDetection, TheNewHeaderOffsetAndTheImageDataStart) {
  Detected found = detect(build_pe(typical_pe()));
  EXPECT_EQ(found.image.new_header_offset, 0x80u);
  // With every section's raw data above the PE header, the image-data start equals the new-header
  // offset.
  EXPECT_EQ(found.image.image_data_start, 0x80u) << "the sections lie above the PE header";
  EXPECT_TRUE(found.image.i386);

  // A section whose data starts below the PE header moves the image-data start down to it.
  PeLayout low = typical_pe();
  low.new_header_offset = 0x300;
  // With the header at 0x300 and a section's data at 0x200, the image-data start becomes the lower
  // value, 0x200.
  low.sections[0].raw_pointer = 0x200;
  found = detect(build_pe(low));
  ASSERT_TRUE(found.image.is_pe());
  EXPECT_EQ(found.image.image_data_start, 0x200u);

  PeLayout flat = typical_pe();
  // With no sections the image counts as flat, and its image-data start is 0.
  flat.sections.clear();
  found = detect(build_pe(flat));
  ASSERT_TRUE(found.image.is_pe());
  EXPECT_TRUE(found.image.pe->flat());
  EXPECT_EQ(found.image.image_data_start, 0u) << "a flat image is image data from its first byte";
}

// A file of 4 GiB that holds an MZ header: never read as an executable.
class HugeSource final : public ByteSource {
 public:
  // 1 << 32 is exactly 4 GiB, and the test expects zero reads, so detection must reject the file
  // on its size alone.
  std::uint64_t size() const override { return std::uint64_t{1} << 32; }
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) override {
    reads++;
    // Only offsets 0 and 1 hold 'M' and 'Z', so the content alone would pass as MZ and only the
    // size can exclude it.
    for (std::size_t i = 0; i < destination.size(); ++i) destination[i] = offset + i == 0 ? 'M' : offset + i == 1 ? 'Z' : 0;
    return static_cast<std::int64_t>(destination.size());
  }
  int reads = 0;
};

TEST(ExecutableDetection, FilesOfFourGibibytesAreNeverExecutables) {
  HugeSource source;
  testing::RecordedNotices notices;
  const ExecutableImage image = detect_executable(source, notices);
  EXPECT_EQ(image.kind, FormatKind::mz);
  EXPECT_TRUE(image.chain.elements().empty());
  EXPECT_EQ(source.reads, 0);
}

// A source that fails every read past a point: the read error of the section table is told.
class FailingSource final : public ByteSource {
 public:
  FailingSource(std::vector<std::uint8_t> bytes, std::uint64_t fail_from) : bytes_(std::move(bytes)), fail_from_(fail_from) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) override {
    // Only a read that begins at or past fail_from fails. A read that starts earlier and runs past
    // fail_from still returns bytes from memory.
    if (offset >= fail_from_) return -1;
    return MemorySource(bytes_).read(offset, destination);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t fail_from_;
};

TEST(ExecutableDetection, AnUnreadableSectionTableMakesTheFileMz) {
  // The test relies on reads from 0x100 on failing while the headers before it still read.
  FailingSource source(build_pe(typical_pe()), 0x100);
  testing::RecordedNotices notices;
  const ExecutableImage image = detect_executable(source, notices);
  EXPECT_EQ(image.kind, FormatKind::mz);
  // The notice text is compared exactly, including its double space.
  EXPECT_EQ(notices.messages, std::vector<std::string>{"Object table  Read error"});
}

}  // namespace
}  // namespace vorn
