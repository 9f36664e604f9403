// The symbols read from ELF images against what nm and objdump list for programs built here
// (both widths, PIE and fixed, static, stripped, a shared library, C++), and symbol and string
// tables that lie.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "built_programs.h"
#include "exe/elf_symbols.h"
#include "exe/file_symbols.h"
#include "exe_fixtures.h"
#include "exe_test_support.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::put_u16;
using testing::put_u32;
using testing::put_u64;

using SymbolSet = std::set<std::pair<std::uint64_t, std::string>>;

// A program with functions and objects of each binding, calling into the C library through
// the PLT.
constexpr std::string_view program_source =
    "#include <stdio.h>\n"
    "#include <stdlib.h>\n"
    "static int hidden_counter = 3;\n"
    "int shared_counter = 4;\n"
    "char zeros[100];\n"
    "__attribute__((noinline)) static int twice(int x) { return x * 2 + hidden_counter; }\n"
    "__attribute__((noinline, weak)) int weak_helper(int x) { return x + zeros[x]; }\n"
    "int main(int argc, char** argv) { puts(argv[0]); return twice(argc) + weak_helper(shared_counter) + atoi(argv[0]); }\n";

struct Build {
  const char* name;
  const char* flags;
};

constexpr std::array<Build, 11> builds = {{
    {"pie64", "-fPIE -pie"},
    {"fixed64", "-no-pie -fcf-protection=none"},
    {"static64", "-static"},
    {"stripped64", "-s"},
    {"i386", "-m32"},
    {"fixed_i386", "-m32 -no-pie -fcf-protection=none"},
    {"shared64", "-shared -fPIC"},
    // Branch protection: the linker lays the PLT out in two parts (.plt and the stubs that code
    // calls, .plt.sec) when every object is marked for it, or when asked to.
    {"cf_full64", "-fcf-protection=full"},
    {"cf_none64", "-fcf-protection=none"},
    {"ibt64", "-fcf-protection=full -Wl,-z,ibtplt"},
    {"ibt_i386", "-m32 -fcf-protection=full -Wl,-z,ibtplt"},
}};

// The defined functions and objects with a value that `nm -f sysv` (with -D: the dynamic
// table) lists; the version nm -D appends after '@' is not part of the name.
SymbolSet nm_symbols(const std::string& path, const char* table) {
  SymbolSet found;
  std::istringstream lines(testing::command_output(std::string("nm -f sysv ") + table + " " + path + " 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) {
      field.erase(0, field.find_first_not_of(' '));
      field.erase(field.find_last_not_of(' ') + 1);
      fields.push_back(field);
    }
    // nm names an indirect function (STT_GNU_IFUNC) by its number
    const bool wanted = fields.size() >= 7 && (fields[3] == "FUNC" || fields[3] == "OBJECT" || fields[3].ends_with(": 10"));
    if (!wanted || fields[1].empty()) continue;
    if (fields[6] == "*UND*" || fields[6] == "*ABS*" || fields[6] == "*COM*") continue;
    const std::uint64_t value = std::stoull(fields[1], nullptr, 16);
    if (value != 0) found.insert({value, fields[0].substr(0, fields[0].find('@'))});
  }
  return found;
}

// The PLT entries objdump names ("<puts@plt>:").
SymbolSet objdump_plt(const std::string& path) {
  SymbolSet found;
  std::istringstream lines(testing::command_output("objdump -d -j .plt -j .plt.sec " + path + " 2>/dev/null"));
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t open = line.find(" <");
    if (open == std::string::npos || !line.ends_with("@plt>:") || line.find("*ABS*") != std::string::npos) continue;
    found.insert({std::stoull(line.substr(0, open), nullptr, 16), line.substr(open + 2, line.size() - open - 4)});
  }
  return found;
}

struct Split {
  SymbolSet symbols;
  SymbolSet plt;
};

Split read_symbols(const std::string& path) {
  const FileSymbols table = testing::symbols_of(testing::file_bytes(path));
  Split split;
  for (const FileSymbol& symbol : table.by_address()) {
    (symbol.kind == SymbolKind::plt_entry ? split.plt : split.symbols).insert({symbol.address, std::string(table.name(symbol))});
  }
  return split;
}

// What only one side holds, for a short failure message; empty when they agree.
std::string differences(const SymbolSet& found, const SymbolSet& expected) {
  std::string text;
  for (const auto& [address, name] : found) {
    if (!expected.contains({address, name})) text += " extra " + name + "@" + std::to_string(address);
  }
  for (const auto& [address, name] : expected) {
    if (!found.contains({address, name})) text += " missing " + name + "@" + std::to_string(address);
  }
  return text;
}

class BuiltSymbolsTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

TEST_F(BuiltSymbolsTest, TablesAsNmAndObjdumpListThem) {
  for (const Build& build : builds) {
    SCOPED_TRACE(build.name);
    const std::string path = testing::build_program(dir, build.name, "program.c", program_source, "gcc", build.flags);
    SymbolSet expected = nm_symbols(path, "");
    expected.merge(nm_symbols(path, "-D"));
    const Split found = read_symbols(path);
    EXPECT_EQ(differences(found.symbols, expected), "");
    EXPECT_EQ(differences(found.plt, objdump_plt(path)), "");
    const bool stripped = std::string_view(build.name) == "stripped64";
    const auto named = [](const SymbolSet& set, std::string_view name) {
      return std::any_of(set.begin(), set.end(), [name](const auto& symbol) { return symbol.second == name; });
    };
    EXPECT_EQ(named(found.symbols, "twice"), !stripped) << "a local function, in .symtab only";
    if (std::string_view(build.name) != "static64") {
      EXPECT_TRUE(named(found.plt, "puts@plt"));
    }
    if (std::string_view(build.name).starts_with("ibt")) {
      const std::vector<ElfSection> sections = testing::detect(testing::file_bytes(path)).image.elf_sections;
      EXPECT_TRUE(std::any_of(sections.begin(), sections.end(), [](const ElfSection& each) { return each.name == ".plt.sec"; }))
          << "the stubs are in .plt.sec";
    }
  }
}

// A source that notes the bytes each read asked for.
class RecordingSource final : public ByteSource {
 public:
  explicit RecordingSource(std::span<const std::uint8_t> bytes) : memory_(bytes) {}
  std::uint64_t size() const override { return memory_.size(); }
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) override {
    reads.emplace_back(offset, offset + destination.size());
    return memory_.read(offset, destination);
  }
  // True when a read asked for a byte of [start, end).
  bool touched(std::uint64_t start, std::uint64_t end) const {
    return std::any_of(reads.begin(), reads.end(), [&](const auto& read) { return read.first < end && start < read.second; });
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reads;

 private:
  MemorySource memory_;
};

// The detection of a shared library reads none of its symbol or string tables: they are read
// when first asked for, once.
TEST_F(BuiltSymbolsTest, SymbolsAreReadOnFirstUseOnly) {
  const std::string path = testing::build_program(dir, "shared64", "program.c", program_source, "gcc", "-shared -fPIC");
  const std::vector<std::uint8_t> bytes = testing::file_bytes(path);
  RecordingSource source(bytes);
  testing::RecordedNotices notices;
  ExecutableImage image = detect_executable(source, notices);
  ASSERT_TRUE(image.elf.has_value());
  const auto tables_touched = [&] {
    int count = 0;
    for (const ElfSection& section : image.elf_sections) {
      const bool table = section.name == ".dynsym" || section.name == ".dynstr" || section.name == ".symtab" ||
                         section.name == ".strtab";
      count += table && source.touched(section.offset, section.offset + section.size) ? 1 : 0;
    }
    return count;
  };
  EXPECT_EQ(tables_touched(), 0) << "read by the detection";
  EXPECT_FALSE(image.symbols_read());
  const std::size_t count = image.symbols(source).size();
  EXPECT_GT(count, 3u);
  EXPECT_EQ(tables_touched(), 4);
  const std::size_t reads = source.reads.size();
  EXPECT_EQ(image.symbols(source).size(), count);
  EXPECT_EQ(source.reads.size(), reads) << "kept after the first use";
}

// Where several names share an address, the one shown is a global function before a weak or
// local one and before an object, and a name repeated by .symtab and .dynsym is kept once.
TEST(FileSymbolTable, TheNameShownAndRepeats) {
  FileSymbols table;
  table.add(0x2000, "data_object", SymbolKind::object, 3);
  table.add(0x2000, "local_alias", SymbolKind::function, 2);
  table.add(0x2000, "exported", SymbolKind::function, 0);
  table.add(0x2000, "exported", SymbolKind::function, 0);
  table.add(0x1000, "first", SymbolKind::function, 0);
  table.add(0x3000, "", SymbolKind::function, 0);
  table.add(0x3000, std::string_view("with\0zero", 9), SymbolKind::function, 0);
  table.add(~std::uint64_t{0}, "all_ones", SymbolKind::function, 0);
  table.finish();
  ASSERT_EQ(table.size(), 4u);
  ASSERT_NE(table.at(0x2000), nullptr);
  EXPECT_STREQ(table.text(*table.at(0x2000)), "exported");
  EXPECT_STREQ(table.text(*table.at(0x1000)), "first");
  EXPECT_EQ(table.at(0x3000), nullptr);
  EXPECT_EQ(table.at(0x1001), nullptr);
  EXPECT_LE(table.memory_size(), 4 * sizeof(FileSymbol) + 64);
}

// An ELF64 file of 0x400 bytes with four sections: 0 (null), 1 .symtab at 0x100 (four
// symbols: the null one, "alpha" FUNC at 0x401000, "beta" OBJECT at 0x402000, "gamma" FUNC at
// 0x401010), 2 .strtab at 0x200, 3 .shstrtab at 0x240; section headers at 0x300.
std::vector<std::uint8_t> elf_with_symbols() {
  std::vector<std::uint8_t> bytes(0x400, 0);
  const std::array<std::uint8_t, 8> ident = {0x7F, 'E', 'L', 'F', 2, 1, 1, 0};
  std::copy(ident.begin(), ident.end(), bytes.begin());
  put_u16(bytes, 16, 2);
  put_u16(bytes, 18, 62);
  put_u64(bytes, 40, 0x300);  // section headers
  put_u16(bytes, 52, 64);
  put_u16(bytes, 58, 64);
  put_u16(bytes, 60, 4);
  put_u16(bytes, 62, 3);
  const std::string strings = std::string("\0alpha\0beta\0gamma\0", 18);
  std::copy(strings.begin(), strings.end(), bytes.begin() + 0x200);
  const std::string section_names = std::string("\0.symtab\0.strtab\0.shstrtab\0", 27);
  std::copy(section_names.begin(), section_names.end(), bytes.begin() + 0x240);
  struct Symbol {
    std::uint32_t name;
    std::uint8_t info;
    std::uint64_t value;
  };
  const std::array<Symbol, 3> symbols = {{{1, 0x12, 0x401000}, {7, 0x11, 0x402000}, {12, 0x12, 0x401010}}};
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const std::size_t at = 0x100 + 24 * (i + 1);
    put_u32(bytes, at, symbols[i].name);
    bytes[at + 4] = symbols[i].info;
    put_u16(bytes, at + 6, 1);  // defined in section 1
    put_u64(bytes, at + 8, symbols[i].value);
  }
  struct Section {
    std::uint32_t name, type;
    std::uint64_t offset, size;
    std::uint32_t link;
    std::uint64_t entry_size;
  };
  const std::array<Section, 3> sections = {{{1, 2, 0x100, 4 * 24, 2, 24}, {9, 3, 0x200, 18, 0, 0}, {17, 3, 0x240, 27, 0, 0}}};
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::size_t at = 0x300 + 64 * (i + 1);
    put_u32(bytes, at, sections[i].name);
    put_u32(bytes, at + 4, sections[i].type);
    put_u64(bytes, at + 24, sections[i].offset);
    put_u64(bytes, at + 32, sections[i].size);
    put_u32(bytes, at + 40, sections[i].link);
    put_u64(bytes, at + 56, sections[i].entry_size);
  }
  return bytes;
}

// Tables that lie: names outside their string table or without their zero are passed over,
// a table past the end of the file or with entries too small gives nothing, and a count
// never leads past what the file holds.
TEST(ElfSymbolTable, BadTablesAndNames) {
  struct Case {
    const char* what;
    void (*change)(std::vector<std::uint8_t>&);
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"the good file", [](std::vector<std::uint8_t>&) {}, {"alpha", "gamma", "beta"}},
      {"a name past the string table", [](std::vector<std::uint8_t>& b) { put_u32(b, 0x100 + 24, 500); },
       {"gamma", "beta"}},
      {"a string table without its last zero", [](std::vector<std::uint8_t>& b) { put_u64(b, 0x300 + 128 + 32, 17); },
       {"alpha", "beta"}},
      {"a string table past the end of the file", [](std::vector<std::uint8_t>& b) { put_u64(b, 0x300 + 128 + 24, 0x3F8); },
       {}},
      {"a string table link out of range", [](std::vector<std::uint8_t>& b) { put_u32(b, 0x300 + 64 + 40, 99); }, {}},
      {"a symbol table past the end of the file", [](std::vector<std::uint8_t>& b) { put_u64(b, 0x300 + 64 + 32, 0x10000000); },
       {}},
      {"symbol entries too small", [](std::vector<std::uint8_t>& b) { put_u64(b, 0x300 + 64 + 56, 8); }, {}},
      {"symbol entries larger than the table", [](std::vector<std::uint8_t>& b) { put_u64(b, 0x300 + 64 + 56, 0x1000); }, {}},
      {"an undefined symbol and one of value 0",
       [](std::vector<std::uint8_t>& b) {
         put_u16(b, 0x100 + 24 + 6, 0);
         put_u64(b, 0x100 + 48 + 8, 0);
       },
       {"gamma"}},
      {"a section or no type", [](std::vector<std::uint8_t>& b) { b[0x100 + 24 + 4] = 0x13; }, {"gamma", "beta"}},
      {"65535 sections claimed", [](std::vector<std::uint8_t>& b) { put_u16(b, 60, 0xFFFF); }, {"alpha", "gamma", "beta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = elf_with_symbols();
    c.change(bytes);
    const FileSymbols symbols = testing::symbols_of(bytes);
    std::vector<std::string> names;
    for (const FileSymbol& symbol : symbols.by_address()) names.emplace_back(symbols.name(symbol));
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace vorn
