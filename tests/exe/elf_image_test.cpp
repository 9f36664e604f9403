// The ELF image model against what readelf reports of binaries built here with gcc, and on
// headers built byte by byte that lie about their tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exe/elf_header_view.h"
#include "exe/elf_image.h"
#include "exe/elf_sections.h"
#include "built_programs.h"
#include "exe_fixtures.h"
#include "exe_test_support.h"
#include "headless_run.h"
#include "records/file_ring.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::command_output;
using testing::detect;
using testing::file_bytes;
using testing::put_u16;
using testing::put_u32;
using testing::put_u64;

// A small C program with code, read-only data, data and a zeroed array (memory past the file).
constexpr std::string_view program_source =
    "static const char text[] = \"hello\";\n"
    "int counter = 3;\n"
    "char zeros[5000];\n"
    "int main(void) { zeros[counter] = text[1]; return zeros[3]; }\n";

struct Build {
  const char* name;
  const char* flags;
  std::uint16_t machine;
  int code_width;
};

constexpr std::array<Build, 4> builds = {{
    {"pie64", "-fPIE -pie", elf_machine_x86_64, 64},
    {"static64", "-static", elf_machine_x86_64, 64},
    {"i386", "-m32", elf_machine_i386, 32},
    {"shared64", "-shared -fPIC", elf_machine_x86_64, 64},
}};

// A LOAD line of `readelf -l -W`.
struct LoadLine {
  std::uint64_t offset, address, file_size, memory_size;
  bool executable;
};

struct Readelf {
  std::uint64_t entry = 0;
  std::vector<LoadLine> loads;
};

Readelf readelf_of(const std::string& path) {
  Readelf r;
  std::istringstream lines(command_output("readelf -l -W " + path));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (line.starts_with("Entry point ")) r.entry = std::stoull(line.substr(12), nullptr, 16);
    if (first != "LOAD") continue;
    std::string offset, address, physical, file_size, memory_size, flags;
    words >> offset >> address >> physical >> file_size >> memory_size;
    std::getline(words, flags);
    r.loads.push_back({std::stoull(offset, nullptr, 16), std::stoull(address, nullptr, 16),
                       std::stoull(file_size, nullptr, 16), std::stoull(memory_size, nullptr, 16),
                       flags.find('E') != std::string::npos});
  }
  return r;
}

class BuiltElfTest : public ::testing::Test {
 protected:
  std::string compile(const Build& build) {
    return testing::build_program(dir, build.name, "program.c", program_source, "gcc", build.flags);
  }
  testing::TempDir dir;
};

// Every loadable segment maps its file bytes both ways, its memory past the file maps to no
// offset, the entry point lands in code of the machine's width.
TEST_F(BuiltElfTest, SegmentsMapAsReadelfListsThem) {
  for (const Build& build : builds) {
    SCOPED_TRACE(build.name);
    const std::string path = compile(build);
    const Readelf expected = readelf_of(path);
    ASSERT_FALSE(expected.loads.empty());
    const testing::Detected found = detect(file_bytes(path));
    ASSERT_TRUE(found.image.elf.has_value());
    EXPECT_EQ(found.image.kind, FormatKind::elf);
    const ElfImage& elf = *found.image.elf;
    EXPECT_EQ(elf.header().machine, build.machine);
    EXPECT_EQ(elf.header().is_64, build.code_width == 64);
    ASSERT_EQ(elf.extents().size(), expected.loads.size());
    for (const LoadLine& load : expected.loads) {
      SCOPED_TRACE(load.address);
      const std::uint64_t last = load.file_size - 1;
      for (const std::uint64_t step : {std::uint64_t{0}, last / 2, last}) {
        EXPECT_EQ(found.image.address_to_offset(load.address + step), load.offset + step);
        EXPECT_EQ(found.image.offset_to_va(load.offset + step), load.address + step);
      }
      if (load.memory_size > load.file_size) {
        EXPECT_EQ(found.image.address_to_offset(load.address + load.file_size), no_address)
            << "memory past the segment's file bytes is not in the file";
      }
      EXPECT_EQ(elf.code_width_at(load.offset + last / 2), load.executable ? build.code_width : 0);
    }
    const std::uint64_t entry = found.image.entry_point_offset();
    ASSERT_NE(entry, no_address);
    EXPECT_EQ(found.image.offset_to_va(entry), expected.entry);
    if (expected.entry == 0) continue;  // a shared library without an entry point
    EXPECT_EQ(elf.code_width_at(entry), build.code_width);
    EXPECT_EQ(found.image.code_width_at(entry, found.image.kind), build.code_width);
  }
}

// Opened in the viewer: the status line tags the image and shows the entry's address, the
// Decode view at the entry decodes 64-bit code by itself, and go-to by address lands there.
TEST_F(BuiltElfTest, TheDecodeViewAtTheEntryOfA64BitImage) {
  const std::string path = compile(builds[1]);
  const std::uint64_t entry_address = readelf_of(path).entry;
  const testing::Detected found = detect(file_bytes(path));
  const std::uint64_t entry_offset = found.image.entry_point_offset();
  std::array<char, 32> typed{};
  std::snprintf(typed.data(), typed.size(), ".%llx", static_cast<unsigned long long>(entry_address));
  const testing::HeadlessRun run =
      testing::run_headless({path}, "Enter Enter F5 \"" + std::string(typed.data()) + "\" Enter", {100, 30});
  EXPECT_EQ(current_file().cursor_offset, entry_offset);
  std::array<char, 40> status{};
  std::snprintf(status.data(), status.size(), "a64 ELF.%.8llX", static_cast<unsigned long long>(entry_address));
  EXPECT_NE(run.rows[0].find(status.data()), std::string::npos) << run.rows[0];
  const testing::HeadlessRun outside = testing::run_headless({path}, "Enter Enter F5 \".10\" Enter", {100, 30});
  EXPECT_TRUE(testing::screen_shows(outside, "Offset is out of file"));
}

// A section row of `readelf -S -W` (sections 1 on: section 0 has no name).
struct SectionLine {
  std::string name, type;
  std::uint64_t address, offset, size;
  std::string flags;
};

std::vector<SectionLine> readelf_sections(const std::string& path) {
  std::vector<SectionLine> found;
  std::istringstream lines(command_output("readelf -S -W " + path));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t close = line.find("] ");
    if (!line.starts_with("  [") || close == std::string::npos || line.find("Nr]") != std::string::npos) continue;
    std::istringstream words(line.substr(close + 2));
    std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    // name type address offset size es [flags] link info align
    if (w.size() < 9 || w[1] == "NULL") continue;
    found.push_back({w[0], w[1], std::stoull(w[2], nullptr, 16), std::stoull(w[3], nullptr, 16),
                     std::stoull(w[4], nullptr, 16), w.size() == 10 ? w[6] : std::string{}});
  }
  return found;
}

// The section table read from the file names, types and flags its sections as readelf does.
TEST_F(BuiltElfTest, SectionsAsReadelfListsThem) {
  for (const Build& build : builds) {
    SCOPED_TRACE(build.name);
    const std::string path = compile(build);
    const std::vector<SectionLine> expected = readelf_sections(path);
    ASSERT_GT(expected.size(), 10u);
    const testing::Detected found = detect(file_bytes(path));
    const std::vector<ElfSection>& sections = found.image.elf_sections;
    ASSERT_EQ(sections.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const ElfSection& s = sections[i + 1];
      const SectionLine& e = expected[i];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(s.name, e.name);
      EXPECT_EQ(elf_section_type_name(s.type), e.type);
      EXPECT_EQ(elf_section_flag_letters(s.flags), e.flags);
      EXPECT_EQ(s.address, e.address);
      EXPECT_EQ(s.offset, e.offset);
      EXPECT_EQ(s.size, e.size);
    }
  }
}

// Index of the first section named `name`.
std::size_t section_index(const std::vector<ElfSection>& sections, std::string_view name) {
  const auto found = std::find_if(sections.begin(), sections.end(), [name](const ElfSection& s) { return s.name == name; });
  return static_cast<std::size_t>(found - sections.begin());
}

std::string hex_text(std::uint64_t value) {
  std::array<char, 24> text{};
  std::snprintf(text.data(), text.size(), "%llx", static_cast<unsigned long long>(value));
  return text.data();
}

std::string downs(std::size_t count) {
  std::string keys;
  for (std::size_t i = 0; i < count; ++i) keys += " Down";
  return keys;
}

// F8 shows the header; F6 / F4 list sections and segments, Enter and Ctrl-Enter go to a row's
// first and last byte, a section without bytes in the file beeps and stays.
TEST_F(BuiltElfTest, TheHeaderViewAndItsTables) {
  const std::string path = compile(builds[0]);
  const testing::Detected found = detect(file_bytes(path));
  const std::vector<ElfSection>& sections = found.image.elf_sections;
  const std::size_t text = section_index(sections, ".text");
  const std::size_t bss = section_index(sections, ".bss");
  ASSERT_LT(bss, sections.size());

  const testing::HeadlessRun header = testing::run_headless({path}, "Enter F8", {100, 30});
  EXPECT_TRUE(testing::screen_shows(header, "AMD x86-64")) << "the machine by name";
  EXPECT_TRUE(testing::screen_shows(header, "ELF64"));

  const testing::HeadlessRun shown = testing::run_headless({path}, "Enter F8 F6" + downs(text), {100, 30});
  EXPECT_TRUE(testing::screen_shows(shown, elf_section_row_text(sections[text], text, true)));
  EXPECT_TRUE(testing::screen_shows(shown, " .text              PROGBITS    ")) << "readelf's type names";
  const testing::HeadlessRun segments = testing::run_headless({path}, "Enter F8 F4", {100, 30});
  EXPECT_TRUE(testing::screen_shows(segments, " GNU_PROPERTY ")) << "segment type names are shown whole";
  EXPECT_TRUE(testing::screen_shows(segments, " GNU_EH_FRAME "));

  struct Case {
    std::string keys;
    std::uint64_t offset;
    int beeps;
  };
  const ElfSegment& first_load = found.image.elf->segments()[2];
  ASSERT_EQ(first_load.type, elf_segment_load);
  const std::vector<Case> cases = {
      {"Enter F8 F6" + downs(text) + " Enter", sections[text].offset, 0},
      {"Enter F8 F6" + downs(text) + " Ctrl-Enter", sections[text].offset + sections[text].size - 1, 0},
      {"Enter F8 F6" + downs(bss) + " Enter Esc Esc", 0, 1},
      {"Enter F8 F4 Down Down Ctrl-Enter", first_load.offset + first_load.file_size - 1, 0},
      {"Enter F8 F5", found.image.entry_point_offset(), 0},
      // F6 opens at the section holding the cursor
      {"Enter F5 \"" + hex_text(sections[text].offset + 4) + "\" Enter F8 F6 Enter", sections[text].offset, 0},
      {"Enter F8 Alt-F6", found.image.elf->header().section_header_offset, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const testing::HeadlessRun run = testing::run_headless({path}, c.keys, {100, 30});
    EXPECT_EQ(current_file().cursor_offset, c.offset);
    EXPECT_EQ(run.beeps, c.beeps);
  }
}

// An ELF64 header with one loadable segment at file offset 0x100 for address 0x400100 that
// holds 0x100 bytes, in a file of 0x300 bytes.
std::vector<std::uint8_t> small_elf64() {
  std::vector<std::uint8_t> bytes(0x300, 0);
  const std::array<std::uint8_t, 8> ident = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
  std::copy(ident.begin(), ident.end(), bytes.begin());
  put_u16(bytes, 16, 2);
  put_u16(bytes, 18, elf_machine_x86_64);
  put_u32(bytes, 24, 0x400100);  // entry
  put_u32(bytes, 32, 0x40);      // program headers
  put_u16(bytes, 52, 64);
  put_u16(bytes, 54, 56);
  put_u16(bytes, 56, 1);
  put_u32(bytes, 0x40, elf_segment_load);
  put_u32(bytes, 0x44, 5);        // R E
  put_u32(bytes, 0x48, 0x100);    // offset
  put_u32(bytes, 0x50, 0x400100);  // address
  put_u32(bytes, 0x60, 0x100);    // file size
  put_u32(bytes, 0x68, 0x200);    // memory size
  return bytes;
}

// Headers that lie: nothing is read outside the file, no segment reaches past it, and the
// image keeps what the file really holds.
TEST(ElfImageModel, BadHeadersAndTables) {
  struct Case {
    const char* what;
    void (*change)(std::vector<std::uint8_t>&);
    bool elf;                   // detected as an ELF image
    std::size_t extents;        // loadable segments with bytes in the file
    std::uint64_t probe;        // an address
    std::uint64_t probe_offset; // where it lands
  };
  const std::vector<Case> cases = {
      {"the small image", [](std::vector<std::uint8_t>&) {}, true, 1, 0x4001FF, 0x1FF},
      {"a header cut short", [](std::vector<std::uint8_t>& b) { b.resize(40); }, false, 0, 0x400100, 0x400100},
      {"big-endian", [](std::vector<std::uint8_t>& b) { b[5] = 2; }, false, 0, 0x400100, 0x400100},
      {"no class", [](std::vector<std::uint8_t>& b) { b[4] = 0; }, false, 0, 0x400100, 0x400100},
      {"65535 program headers, no section 0", [](std::vector<std::uint8_t>& b) { put_u16(b, 56, 0xFFFF); },
       true, 1, 0x400100, 0x100},
      {"65535 program headers, section 0 says 70000",
       [](std::vector<std::uint8_t>& b) {
         put_u16(b, 56, 0xFFFF);
         put_u32(b, 40, 0x200);
         put_u32(b, 0x200 + 44, 70000);
       },
       true, 1, 0x400100, 0x100},
      {"program headers past the end", [](std::vector<std::uint8_t>& b) { put_u32(b, 32, 0x10000); }, true, 0,
       0x400100, no_address},
      {"program header entries too small", [](std::vector<std::uint8_t>& b) { put_u16(b, 54, 32); }, true, 0,
       0x400100, no_address},
      {"a segment past the end of the file", [](std::vector<std::uint8_t>& b) { put_u32(b, 0x48, 0x300); }, true,
       0, 0x400100, no_address},
      {"a segment running past the end",
       [](std::vector<std::uint8_t>& b) { put_u64(b, 0x60, 0xFFFFFFFFFFFF0000); }, true, 1, 0x4002FF, 0x2FF},
      {"bytes past the end of a segment cut by the file",
       [](std::vector<std::uint8_t>& b) { put_u64(b, 0x60, 0xFFFFFFFFFFFF0000); }, true, 1, 0x400300, no_address},
      {"a segment at the top of the address space",
       [](std::vector<std::uint8_t>& b) { put_u64(b, 0x50, 0xFFFFFFFFFFFFFF80); }, true, 1, 0xFFFFFFFFFFFFFFFE,
       0x17E},
      {"a segment without file bytes", [](std::vector<std::uint8_t>& b) { put_u32(b, 0x60, 0); }, true, 0,
       0x400100, no_address},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = small_elf64();
    c.change(bytes);
    const testing::Detected found = detect(bytes);
    ASSERT_EQ(found.image.elf.has_value(), c.elf);
    EXPECT_EQ(found.image.kind, c.elf ? FormatKind::elf : FormatKind::mz);
    EXPECT_TRUE(found.messages.empty());
    EXPECT_EQ(found.image.address_to_offset(c.probe), c.probe_offset);
    if (!c.elf) continue;
    const ElfImage& elf = *found.image.elf;
    EXPECT_EQ(elf.extents().size(), c.extents);
    for (const ElfExtent& extent : elf.extents()) {
      EXPECT_LE(extent.start + extent.size, bytes.size());
      EXPECT_GE(extent.address + extent.size, extent.address) << "no address wraps";
    }
    EXPECT_LE(elf.segments().size(), bytes.size() / 56) << "no more headers than the file holds";
  }
}

// ELF32 fields sit at other places than ELF64 ones.
TEST(ElfImageModel, AnElf32HeaderAndSegment) {
  std::vector<std::uint8_t> bytes(0x200, 0);
  const std::array<std::uint8_t, 8> ident = {0x7F, 'E', 'L', 'F', 1, 1, 1, 0};
  std::copy(ident.begin(), ident.end(), bytes.begin());
  put_u16(bytes, 18, elf_machine_i386);
  put_u32(bytes, 24, 0x8048010);  // entry
  put_u32(bytes, 28, 0x34);       // program headers
  put_u16(bytes, 42, 32);
  put_u16(bytes, 44, 1);
  put_u32(bytes, 0x34, elf_segment_load);
  put_u32(bytes, 0x38, 0x100);      // offset
  put_u32(bytes, 0x3C, 0x8048000);  // address
  put_u32(bytes, 0x44, 0x80);       // file size
  put_u32(bytes, 0x48, 0x80);       // memory size
  put_u32(bytes, 0x4C, 5);          // R E
  const testing::Detected found = detect(bytes);
  ASSERT_TRUE(found.image.elf.has_value());
  EXPECT_EQ(found.image.entry_point_offset(), 0x110u);
  EXPECT_EQ(found.image.offset_to_va(0x17F), 0x804807Fu);
  EXPECT_EQ(found.image.offset_to_va(0x180), no_address);
  EXPECT_EQ(found.image.code_width_at(0x110, FormatKind::elf), 32);
  EXPECT_FALSE(found.image.addresses_pass_4gib());
  EXPECT_EQ(elf_machine_name(elf_machine_i386), "Intel 80386");
  EXPECT_EQ(elf_machine_name(183), "AArch64");
  EXPECT_EQ(elf_machine_name(0xBEEF), "");
}

// Section names that lie outside the string table or do not end in it are left empty, and
// tables that claim more entries than the file holds are cut to it.
TEST(ElfSectionTable, BadNamesAndCounts) {
  struct Case {
    const char* what;
    std::uint16_t count;
    std::uint32_t second_name;  // name offset of section 1 in the string table
    std::size_t file_size;
    std::size_t sections;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"a good name", 3, 1, 0x400, 3, ".text"},
      {"a name past the table", 3, 0x40, 0x400, 3, ""},
      {"a name without its end", 3, 0x11, 0x400, 3, ""},
      {"65535 sections", 0xFFFF, 1, 0x400, 4, ".text"},
      {"the table cut by the end of the file, its names with it", 3, 1, 0x390, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = small_elf64();
    bytes.resize(0x400);
    put_u32(bytes, 40, 0x300);  // section headers
    put_u16(bytes, 58, 64);
    put_u16(bytes, 60, c.count);
    put_u16(bytes, 62, 2);      // names in section 2
    put_u32(bytes, 0x340, c.second_name);
    put_u32(bytes, 0x344, 1);  // PROGBITS
    put_u32(bytes, 0x380, 7);
    put_u32(bytes, 0x384, 3);       // STRTAB
    put_u32(bytes, 0x398, 0x2F0);   // at 0x2F0
    put_u32(bytes, 0x3A0, 0x12);    // 18 bytes
    testing::put_text(bytes, 0x2F0, std::string_view("\0.text\0.strtab\0xyz", 18));
    bytes.resize(c.file_size);
    const testing::Detected found = detect(bytes);
    ASSERT_TRUE(found.image.elf.has_value());
    ASSERT_EQ(found.image.elf_sections.size(), c.sections);
    EXPECT_EQ(found.image.elf_sections[1].name, c.name);
  }
}

}  // namespace
}  // namespace vorn
