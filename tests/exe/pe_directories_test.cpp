// The imports and exports of PE32 and PE32+ images: the nasm-built images against llvm-readobj,
// tables that lie (RVAs into nowhere, names without an end, counts larger than the file, tables
// that repeat themselves), and the lists of the PE header view.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exe/pe_directory_tables.h"
#include "exe_fixtures.h"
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
using testing::put_u32;
using testing::run_headless;
using testing::screen_shows;

std::string fixture_path(const char* name) { return testing::nasm_pe_image_path(name); }

std::string trimmed(std::string text) {
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// The imports and exports as llvm-readobj lists them, in our words: "library:first slot RVA"
// per library, "name (hint or ordinal)" per function; "ordinal name RVA" per export.
struct Listed {
  std::vector<std::string> imports;
  std::vector<std::string> exports;
};

Listed llvm_readobj_tables(const std::string& path) {
  Listed listed;
  std::istringstream lines(command_output("llvm-readobj --coff-imports --coff-exports " + path));
  std::string line, block, name;
  std::string ordinal;
  while (std::getline(lines, line)) {
    const std::string text = trimmed(line);
    if (text == "Import {" || text == "Export {") block = text;
    if (block == "Import {") {
      if (text.starts_with("Name: ")) name = text.substr(6);
      if (text.starts_with("ImportAddressTableRVA: ")) {
        listed.imports.push_back(name + ":" + std::to_string(std::stoul(text.substr(23), nullptr, 16)));
      }
      if (text.starts_with("Symbol: ")) listed.imports.push_back(trimmed(text.substr(8)));
    } else if (block == "Export {") {
      if (text.starts_with("Ordinal: ")) ordinal = text.substr(9);
      if (text.starts_with("Name:")) name = trimmed(text.substr(5));
      if (text.starts_with("RVA: ")) {
        listed.exports.push_back(ordinal + " " + name + " " + std::to_string(std::stoul(text.substr(5), nullptr, 16)));
      }
    }
  }
  return listed;
}

Listed our_tables(const ExecutableImage& image) {
  Listed listed;
  for (const ImportedLibrary& library : image.imports) {
    listed.imports.push_back(library.name + ":" +
                             std::to_string(library.functions.empty() ? 0 : library.functions.front().slot_rva));
    for (const ImportedFunction& f : library.functions) {
      listed.imports.push_back((f.by_ordinal ? "" : f.name + " ") + "(" + std::to_string(f.ordinal) + ")");
    }
  }
  for (const ExportedFunction& f : image.exports.functions) {
    listed.exports.push_back(std::to_string(f.ordinal) + " " + f.name + " " + std::to_string(f.rva));
  }
  return listed;
}

TEST(PeDirectories, ImportsAndExportsAsLlvmReadobjListsThem) {
  for (const testing::NasmPeImage& image : testing::nasm_pe_images) {
    const char* name = image.name;
    SCOPED_TRACE(name);
    const std::string path = fixture_path(name);
    const testing::Detected found = detect(file_bytes(path));
    ASSERT_TRUE(found.image.is_pe());
    const Listed expected = llvm_readobj_tables(path);
    ASSERT_EQ(expected.imports.size(), 6u);
    const Listed ours = our_tables(found.image);
    EXPECT_EQ(ours.imports, expected.imports);
    EXPECT_EQ(ours.exports, expected.exports);
    // What llvm-readobj does not say: the slots one after the other, the forwarder's text.
    const std::vector<ImportedFunction>& kernel32 = found.image.imports.at(0).functions;
    EXPECT_EQ(kernel32.at(1).slot_rva - kernel32.at(0).slot_rva, found.image.pe->header().pointer_size());
    EXPECT_TRUE(found.image.imports.at(1).functions.at(0).by_ordinal);
    EXPECT_EQ(found.image.exports.library_name, "fixture.dll");
    EXPECT_EQ(found.image.exports.functions.at(3).forwarder, "KERNEL32.ExitProcess");
    EXPECT_TRUE(found.image.exports.functions.at(0).forwarder.empty());
  }
}

// Counts the reads that reach the file.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(std::span<const std::uint8_t> bytes) : memory_(bytes) {}
  std::uint64_t size() const override { return memory_.size(); }
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) override {
    ++reads;
    return memory_.read(offset, destination);
  }
  int reads = 0;

 private:
  MemorySource memory_;
};

// The many small pieces of the tables (descriptors, slots, hints, names) come from a few reads
// of the file, not one read each: a large DLL opens fast from disk.
TEST(PeDirectories, TablesAreReadInFewReads) {
  const std::vector<std::uint8_t> bytes = file_bytes(fixture_path("pe64"));
  const PeImage pe = *detect(bytes).image.pe;
  CountingSource source(bytes);
  EXPECT_EQ(read_imports(source, pe).size(), 2u);
  EXPECT_EQ(read_exports(source, pe).functions.size(), 4u);
  EXPECT_LE(source.reads, 2);
}

// Where the fixture's tables lie in the file.
struct Places {
  std::uint64_t imports = 0;      // the import directory
  std::uint64_t exports = 0;      // the export directory
  std::uint64_t directories = 0;  // the header's table of data directories
};

Places places_of(const std::vector<std::uint8_t>& bytes) {
  const testing::Detected found = detect(bytes);
  const PeImage& pe = *found.image.pe;
  return {pe.rva_to_offset(pe.header().directories[import_directory_index].rva),
          pe.rva_to_offset(pe.header().directories[export_directory_index].rva),
          pe.new_header_offset() + (pe.header().is_pe32_plus() ? 136u : 120u)};
}

// What a read must never give, whatever the file says: names that together outgrow the file,
// more slots than the file has room for, more exports than the file has addresses for.
void expect_bounded(const ExecutableImage& image, std::uint64_t file_size) {
  std::uint64_t name_bytes = image.exports.library_name.size();
  std::uint64_t slots = 0;
  for (const ImportedLibrary& library : image.imports) {
    name_bytes += library.name.size();
    for (const ImportedFunction& f : library.functions) name_bytes += f.name.size();
    slots += library.functions.size();
  }
  for (const ExportedFunction& f : image.exports.functions) name_bytes += f.name.size() + f.forwarder.size();
  EXPECT_LE(name_bytes, file_size);
  EXPECT_LE(slots, file_size / 4);
  EXPECT_LE(image.imports.size(), file_size / 20);
  EXPECT_LE(image.exports.functions.size(), file_size / 4 * 2);
}

struct BadCase {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&, const Places&)> change;
  std::function<void(const ExecutableImage&)> check;
};

TEST(PeDirectories, TablesThatLieAreReadSafely) {
  const std::vector<BadCase> cases = {
      {"an import directory outside the image",
       [](auto& b, const Places& p) { put_u32(b, p.directories + 8, 0x7FFFFF00); },
       [](const ExecutableImage& i) { EXPECT_TRUE(i.imports.empty()); }},
      {"a library name into nowhere",
       [](auto& b, const Places& p) { put_u32(b, p.imports + 12, 0xFFFFFFF0); },
       [](const ExecutableImage& i) {
         ASSERT_EQ(i.imports.size(), 2u);
         EXPECT_EQ(i.imports[0].name, "");
         EXPECT_EQ(i.imports[0].functions.size(), 2u) << "its functions are still read";
       }},
      {"an address table at the end of the image",
       [](auto& b, const Places& p) { put_u32(b, p.imports, 0); put_u32(b, p.imports + 16, 0x2FFC); },
       [](const ExecutableImage& i) { EXPECT_TRUE(i.imports.at(0).functions.empty()); }},
      {"counts of 0xFFFFFFFF in the export directory",
       [](auto& b, const Places& p) { put_u32(b, p.exports + 20, 0xFFFFFFFF); put_u32(b, p.exports + 24, 0xFFFFFFFF); },
       [](const ExecutableImage& i) { EXPECT_GE(i.exports.functions.size(), 4u); }},
      {"a name ordinal past the functions",
       [](auto& b, const Places& p) { put_u32(b, p.exports + 20, 1); },
       [](const ExecutableImage& i) {
         ASSERT_EQ(i.exports.functions.size(), 1u);
         EXPECT_EQ(i.exports.functions[0].name, "fixture_add");
       }},
      {"an import directory over bytes that never end (the code and the headers)",
       [](auto& b, const Places& p) { put_u32(b, p.directories + 8, 0x10); },
       [](const ExecutableImage&) {}},
      {"lookup tables that run through the whole image",
       [](auto& b, const Places& p) {
         for (std::size_t at = 0x600; at < b.size(); at += 4) put_u32(b, at, 0x2000);
         put_u32(b, p.imports, 0x2000);
       },
       [](const ExecutableImage&) {}},
      {"names without an end: the file cut inside the export names",
       [](auto& b, const Places& p) { b.resize(p.exports + 0x70); },
       [](const ExecutableImage& i) {
         for (const ExportedFunction& f : i.exports.functions) EXPECT_NE(f.name, "fixture_table");
       }},
  };
  for (const testing::NasmPeImage& image : testing::nasm_pe_images) {
    const char* name = image.name;
    const std::vector<std::uint8_t> original = file_bytes(fixture_path(name));
    const Places places = places_of(original);
    for (const BadCase& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      std::vector<std::uint8_t> changed = original;
      c.change(changed, places);
      const testing::Detected found = detect(changed);
      ASSERT_TRUE(found.image.is_pe());
      expect_bounded(found.image, changed.size());
      c.check(found.image);
    }
  }
}

// Many slots that all name one long name: the names read stop at the size of the file.
TEST(PeDirectories, NamesNeverOutgrowTheFile) {
  std::vector<std::uint8_t> bytes = file_bytes(fixture_path("pe32"));
  const Places places = places_of(bytes);
  bytes.resize(0x2000);
  // .rdata grows to the end of the file; its lookup table runs over it, all slots naming the
  // same hint and a name of 1000 letters at its end.
  put_u32(bytes, 0x80 + 80, 0x4000);  // SizeOfImage
  put_u32(bytes, 0x80 + 24 + 0xE0 + 40 + 8, 0x1C00);
  put_u32(bytes, 0x80 + 24 + 0xE0 + 40 + 16, 0x1C00);
  const std::uint32_t name_at = 0x1C00 - 1002;
  for (std::size_t at = 0x600; at < name_at; at += 4) put_u32(bytes, at, 0x2000 + name_at - 0x400);
  std::fill(bytes.begin() + name_at + 2, bytes.begin() + name_at + 1002, 'n');
  bytes[name_at + 1002] = 0;
  put_u32(bytes, places.imports, 0x2200);
  const testing::Detected found = detect(bytes);
  ASSERT_TRUE(found.image.is_pe());
  ASSERT_FALSE(found.image.imports.empty());
  EXPECT_GT(found.image.imports[0].functions.size(), 8u);
  EXPECT_EQ(found.image.imports[0].functions[0].name.size(), 1000u);
  expect_bounded(found.image, bytes.size());
}

class PeDirectoryViewTest : public ::testing::Test {
 protected:
  HeadlessRun run(const char* name, std::string_view keys) {
    return run_headless({fixture_path(name)}, keys, {100, 30});
  }
};

TEST_F(PeDirectoryViewTest, TheHeaderViewListsTheDirectories) {
  const HeadlessRun shown = run("pe64_high", "Enter F8");
  EXPECT_TRUE(screen_shows(shown, "Directory           RVA     Size \u2502 Directory          RVA     Size"));
  const PeHeader h = detect(file_bytes(fixture_path("pe64_high"))).image.pe->header();
  char line[80];
  std::snprintf(line, sizeof line, "Export         %.8X %.8X \u2502 Global ptr    00000000 00000000",
                h.directories[0].rva, h.directories[0].size);
  EXPECT_TRUE(screen_shows(shown, line)) << line;
  std::snprintf(line, sizeof line, "Import         %.8X %.8X \u2502 TLS           00000000 00000000",
                h.directories[1].rva, h.directories[1].size);
  EXPECT_TRUE(screen_shows(shown, line)) << line;
  std::snprintf(line, sizeof line, "\u2502 IAT           %.8X %.8X", h.directories[12].rva, h.directories[12].size);
  EXPECT_TRUE(screen_shows(shown, line)) << line;
}

// F2 lists the imports and Enter goes to a slot; F3 lists the exports and Enter goes to a
// function, while a forwarder has no place in the file and beeps.
TEST_F(PeDirectoryViewTest, ImportAndExportLists) {
  const HeadlessRun imports = run("pe64_high", "Enter F8 F2");
  EXPECT_TRUE(screen_shows(imports, "KERNEL32.dll     ExitProcess                    00000001400020"));
  EXPECT_TRUE(screen_shows(imports, "USER32.dll       #30 "));
  const ExecutableImage image = detect(file_bytes(fixture_path("pe64_high"))).image;
  const std::uint32_t slot = image.imports.at(0).functions.at(1).slot_rva;
  run("pe64_high", "Enter F8 F2 Down Enter");
  EXPECT_EQ(current_file().cursor_offset, image.pe->rva_to_offset(slot)) << "GetStdHandle's slot";

  const HeadlessRun exports = run("pe32", "Enter F8 F3");
  EXPECT_TRUE(screen_shows(exports, "      5 fixture_add                      0040100F"));
  EXPECT_TRUE(screen_shows(exports, "      7                                  00401000"));
  EXPECT_TRUE(screen_shows(exports, "      8 fixture_forward                  -> KERNEL32.ExitProcess"));
  run("pe32", "Enter F8 F3 Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x20Fu) << "fixture_add";
  const HeadlessRun forwarder = run("pe32", "Enter F8 F3 End Enter");
  EXPECT_EQ(forwarder.beeps, 1);
  const HeadlessRun back = run("pe32", "Enter F8 F3 Esc");
  EXPECT_TRUE(screen_shows(back, "Format                      PE32")) << "Esc goes back to the header view";
}

}  // namespace
}  // namespace vorn
