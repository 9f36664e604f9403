// Windows images that nasm lays out (PE32, and PE32+ with a small image base and with one above
// 4 GiB): the image model against llvm-readobj, address round trips, the Decode width and the
// header view.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exe/pe_symbols.h"
#include "exe_test_support.h"
#include "headless_run.h"
#include "nasm_pe_images.h"
#include "records/file_ring.h"

namespace vorn {
namespace {

using testing::command_output;
using testing::detect;
using testing::file_bytes;
using testing::HeadlessRun;
using testing::run_headless;
using testing::screen_shows;

using Fixture = testing::NasmPeImage;
constexpr const auto& fixtures = testing::nasm_pe_images;

std::string fixture_path(const Fixture& f) { return testing::nasm_pe_image_path(f.name); }

// The number after "`field`: " in llvm-readobj's output.
std::uint64_t readobj_field(const std::string& output, const std::string& field) {
  const std::size_t at = output.find(field + ": ");
  if (at == std::string::npos) return ~std::uint64_t{0};
  return std::stoull(output.substr(at + field.size() + 2), nullptr, 0);
}

TEST(PeImages, HeadersAsLlvmReadobjReadsThem) {
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::string path = fixture_path(f);
    const testing::Detected found = detect(file_bytes(path));
    ASSERT_TRUE(found.image.is_pe());
    EXPECT_TRUE(found.messages.empty()) << found.messages.front();
    const PeHeader& h = found.image.pe->header();
    const std::string readobj = command_output("llvm-readobj --file-headers " + path);
    EXPECT_EQ(h.magic, readobj_field(readobj, "Magic"));
    EXPECT_EQ(h.image_base, readobj_field(readobj, "ImageBase"));
    EXPECT_EQ(h.image_base, f.image_base);
    EXPECT_EQ(h.address_of_entry_point, readobj_field(readobj, "AddressOfEntryPoint"));
    EXPECT_EQ(h.size_of_image, readobj_field(readobj, "SizeOfImage"));
    EXPECT_EQ(h.size_of_headers, readobj_field(readobj, "SizeOfHeaders"));
    EXPECT_EQ(h.number_of_rva_and_sizes, readobj_field(readobj, "NumberOfRvaAndSize"));
    EXPECT_EQ(h.directories[0].rva, readobj_field(readobj, "ExportTableRVA"));
    EXPECT_EQ(h.directories[1].size, readobj_field(readobj, "ImportTableSize"));
    EXPECT_EQ(h.directories[12].rva, readobj_field(readobj, "IATRVA"));
    EXPECT_EQ(h.pointer_size(), f.width / 8u);
    EXPECT_EQ(found.image.addresses_pass_4gib(), f.image_base > 0xFFFFFFFF);
  }
}

// Every offset of the headers and sections goes to its address and back; the code section
// takes the image's width.
TEST(PeImages, AddressesRoundTripAndCodeHasTheImageWidth) {
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::vector<std::uint8_t> bytes = file_bytes(fixture_path(f));
    const testing::Detected found = detect(bytes);
    ASSERT_TRUE(found.image.is_pe());
    const ExecutableImage& image = found.image;
    for (std::uint64_t offset = 0; offset < bytes.size(); ++offset) {
      const std::uint64_t va = image.offset_to_va(offset);
      ASSERT_NE(va, no_address) << offset;
      ASSERT_EQ(image.address_to_offset(va), offset) << std::hex << va;
    }
    EXPECT_EQ(image.offset_to_va(0x200), f.image_base + 0x1000) << "the start of .text";
    EXPECT_EQ(image.offset_to_va(0x410), f.image_base + 0x2010) << "in .rdata";
    EXPECT_EQ(image.address_to_offset(f.image_base + 0x3000), no_address) << "SizeOfImage maps to nothing";
    EXPECT_EQ(image.address_to_offset(0x1004), 0x204u) << "an RVA";
    EXPECT_EQ(image.entry_point_offset(), 0x200u);
    EXPECT_EQ(image.code_width_at(0x200, FormatKind::pe), f.width);
    EXPECT_EQ(image.code_width_at(0x200, FormatKind::mz), 16) << "the DOS stub's view of it";
    ASSERT_FALSE(image.code_ranges.empty());
    EXPECT_EQ(image.code_ranges.front().start, 0x200u);
  }
}

// A PE32+ image of another machine than the AMD64 is named, and its code is not taken as x86
// code of any width.
TEST(PeImages, APe32PlusImageOfAnotherMachine) {
  std::vector<std::uint8_t> bytes = file_bytes(fixture_path(fixtures[1]));
  bytes[0x84] = 0x64;  // Machine 0xAA64
  bytes[0x85] = 0xAA;
  const testing::Detected found = detect(bytes);
  ASSERT_TRUE(found.image.is_pe());
  ASSERT_EQ(found.messages.size(), 1u);
  EXPECT_EQ(found.messages[0], "Machine AA64 is not supported");
  EXPECT_EQ(found.image.code_width_at(0x200, FormatKind::pe), 0);
  EXPECT_FALSE(found.image.i386);
}

// The exports name their functions and the imports their address-table slots, at image
// addresses; a forwarder names nothing here.
TEST(PeImages, ExportsAndImportsNameTheirAddresses) {
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const std::vector<std::uint8_t> bytes = file_bytes(fixture_path(f));
    const ExecutableImage image = detect(bytes).image;
    const FileSymbols symbols = testing::symbols_of(bytes);
    ASSERT_EQ(image.imports.size(), 2u);
    const auto name_at = [&](std::uint64_t address) {
      const FileSymbol* symbol = symbols.at(address);
      return symbol != nullptr ? std::string(symbols.name(*symbol)) : std::string("(none)");
    };
    const std::uint64_t base = f.image_base;
    EXPECT_EQ(name_at(base + image.imports[0].functions.at(0).slot_rva), "KERNEL32.dll!ExitProcess");
    EXPECT_EQ(name_at(base + image.imports[0].functions.at(1).slot_rva), "KERNEL32.dll!GetStdHandle");
    EXPECT_EQ(name_at(base + image.imports[1].functions.at(0).slot_rva), "USER32.dll!#30");
    EXPECT_EQ(name_at(base + image.imports[1].functions.at(1).slot_rva), "USER32.dll!MessageBoxA");
    EXPECT_EQ(name_at(base + 0x1000), "fixture.dll#7") << "the entry, exported by ordinal only";
    EXPECT_EQ(name_at(base + image.exports.functions.at(0).rva), "fixture_add");
    EXPECT_EQ(name_at(base + image.exports.functions.at(1).rva), "fixture_table");
    EXPECT_EQ(symbols.size(), 7u) << "no forwarder";
  }
}

// Tables whose names cannot be read still name what they can, never as a bare "!" or "#".
TEST(PeImages, SymbolsOfTablesWithoutNames) {
  const std::vector<ImportedLibrary> imports = {
      {"", {{"Beep", 0, false, 0x100}, {"", 9, true, 0x104}, {"", 12, false, 0x108}}},
  };
  ExportTable exports;
  exports.functions = {{3, 0x200, "", ""}, {4, 0x300, "", "OTHER.Function"}};
  FileSymbols symbols;
  add_pe_symbols(imports, exports, 0x10000, symbols);
  std::vector<std::string> names;
  for (const FileSymbol& symbol : symbols.by_address()) {
    names.push_back(std::to_string(symbol.address) + " " + std::string(symbols.name(symbol)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"65792 Beep", "65796 #9", "66048 #3"}));
}

class PeImageViewTest : public ::testing::Test {
 protected:
  HeadlessRun run(const Fixture& f, std::string_view keys, ConsoleSize size = {100, 30}) {
    return run_headless({fixture_path(f)}, keys, size);
  }
};

// The entry point of a PE32+ image above 4 GiB in the Decode view: 64-bit code at 64-bit
// addresses, reached by go-to in both forms of the address.
TEST_F(PeImageViewTest, DecodeAtTheEntryOfAnImageAbove4GiB) {
  const Fixture& high = fixtures[2];
  for (const char* address : {"\".140001000\"", "\".00000001`40001000\""}) {
    SCOPED_TRACE(address);
    const HeadlessRun shown = run(high, std::string("Enter Enter F5 ") + address + " Enter /");
    EXPECT_EQ(current_file().cursor_offset, 0x200u);
    EXPECT_NE(shown.rows[0].find("a64 PE .00000001`40001000"), std::string::npos) << shown.rows[0];
    EXPECT_TRUE(screen_shows(shown, "fixture.dll#7:      4883EC28")) << "the entry is exported: " << shown.rows[1];
    EXPECT_TRUE(screen_shows(shown, ".00000001`40001004: B903000000")) << shown.rows[2];
    EXPECT_TRUE(screen_shows(shown, "sub         rsp,028")) << shown.rows[1];
  }
  run(high, "Enter F5 \".140002010\" Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x410u);
  const HeadlessRun outside = run(high, "Enter F5 \".140003000\" Enter");
  EXPECT_TRUE(screen_shows(outside, "Offset is out of file"));
  const HeadlessRun small = run(fixtures[1], "Enter Enter F5 \".10001000\" Enter /");
  EXPECT_NE(small.rows[0].find("a64 PE .10001000"), std::string::npos) << small.rows[0];
}

// In 32-bit code a call through an import slot reads as the imported function's name.
TEST_F(PeImageViewTest, ACallThroughAnImportSlotReadsByName) {
  const HeadlessRun shown = run(fixtures[0], "Enter Enter F5 \".401000\" Enter /");
  EXPECT_TRUE(screen_shows(shown, "call        d,[KERNEL32.dll!ExitProcess]")) << shown.rows[4];
  EXPECT_TRUE(screen_shows(shown, "call        fixture_add")) << "an export names its function: " << shown.rows[2];
}

// In 64-bit code a call through an import slot reads the imported function's name after it,
// and a RIP-relative operand the text it points at.
TEST_F(PeImageViewTest, RipRelativeOperandsReadByNameAndText) {
  for (const Fixture& f : {fixtures[1], fixtures[2]}) {
    SCOPED_TRACE(f.name);
    const HeadlessRun shown = run(f, "Enter Enter F5 \"200\" Enter /", {160, 30});
    EXPECT_TRUE(screen_shows(shown, "] ;KERNEL32.dll!ExitProcess")) << shown.rows[6];
    EXPECT_TRUE(screen_shows(shown, " ;'Hello from the fixture'")) << shown.rows[5];
    EXPECT_TRUE(screen_shows(shown, "call        fixture_add")) << "an export names its function: " << shown.rows[3];
  }
}

// In 64-bit code an operand whose quadword holds a named address has "&name" after the
// instruction, as in 32-bit code one whose doubleword does.
TEST_F(PeImageViewTest, AQuadwordHoldingANamedAddressReadsByName) {
  for (const Fixture& f : {fixtures[1], fixtures[2]}) {
    SCOPED_TRACE(f.name);
    const HeadlessRun shown = run(f, "Enter Enter F5 \"200\" Enter /", {160, 30});
    const auto row = std::find_if(shown.rows.begin(), shown.rows.end(),
                                  [](const std::string& each) { return each.find("mov         rax,") != std::string::npos; });
    ASSERT_NE(row, shown.rows.end());
    EXPECT_NE(row->find(" ;&fixture_table"), std::string::npos) << *row;
  }
}

// F8 shows the image base with its 64 bits, the format and the machine; F5 goes to the entry.
TEST_F(PeImageViewTest, TheHeaderViewOfAPe32PlusImage) {
  const HeadlessRun shown = run(fixtures[2], "Enter F8");
  EXPECT_TRUE(screen_shows(shown, "Image base      0000000140000000 \u2502 Size of image")) << shown.rows[8];
  EXPECT_TRUE(screen_shows(shown, "Format                     PE32+ \u2502 Number of dirs")) << shown.rows[8];
  EXPECT_TRUE(screen_shows(shown, "AMD64"));
  run(fixtures[2], "Enter F8 F5");
  EXPECT_EQ(current_file().cursor_offset, 0x200u);
  const HeadlessRun pe32 = run(fixtures[0], "Enter F8");
  EXPECT_TRUE(screen_shows(pe32, "Image base              00400000 \u2502 Size of image"));
  EXPECT_TRUE(screen_shows(pe32, "Format                      PE32 \u2502"));
}

// Alt-F12 names the address a slot holds: in PE32+ the slot's quadword, whose high half puts
// the address above 4 GiB.
TEST_F(PeImageViewTest, AltF12NamesTheAddressOfAWholeSlot) {
  const ExecutableImage image = detect(file_bytes(fixture_path(fixtures[2]))).image;
  const ExportedFunction& table = image.exports.functions.at(1);
  ASSERT_EQ(table.name, "fixture_table");
  const std::uint32_t slot = image.pe->rva_to_offset(table.rva + 16);
  const std::string go_to_slot = "Enter F5 \"" + std::to_string(slot) + "t\" Enter";
  const HeadlessRun title = run(fixtures[2], go_to_slot + " Alt-F12");
  EXPECT_TRUE(screen_shows(title, " Name at offset .00000001`4000217C ")) << title.rows[10];
  const HeadlessRun named = run(fixtures[2], go_to_slot + " Alt-F12 \"Table\" Enter F12");
  EXPECT_TRUE(screen_shows(named, "Table")) << "the names menu lists it";
}

}  // namespace
}  // namespace vorn
