// The ELF symbol reader on arbitrary bytes: a few symbol tables, string tables, PLT
// relocations and PLT sections laid over the file with offsets, sizes, links and entry sizes
// taken from the input. Nothing may be read outside the file, and every symbol must carry a
// whole name and be backed by bytes of the file (no more symbols than the file could hold).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "exe/elf_symbols.h"

namespace {

constexpr std::size_t described_sections = 6;
constexpr std::size_t description_size = 12;
constexpr std::array<std::uint32_t, 6> section_types = {2, 11, 3, 4, 9, 1};
constexpr std::array<std::string_view, 6> section_names = {".symtab", ".dynsym", ".strtab", ".rela.plt", ".plt", ".plt.sec"};

std::uint32_t value_at(const std::uint8_t* bytes) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// Section i from 12 bytes: type and name choice, offset, size, link and entry size.
vorn::ElfSection described(const std::uint8_t* bytes, std::size_t file_size) {
  vorn::ElfSection section;
  section.type = section_types[bytes[0] % section_types.size()];
  section.name = section_names[bytes[1] % section_names.size()];
  const std::uint32_t offset = value_at(bytes + 2) & 0xFFFFFF;
  section.offset = file_size != 0 ? offset % (file_size + 8) : offset;
  section.size = value_at(bytes + 6) & ((bytes[10] & 0x80) != 0 ? 0xFFFFFFFF : 0xFFFF);
  section.address = static_cast<std::uint64_t>(value_at(bytes + 2)) << 4;
  section.link = bytes[10] % (described_sections + 2);
  section.entry_size = bytes[11] % 40;
  return section;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 + described_sections * description_size) return 0;
  vorn::ElfHeader header;
  header.is_64 = (data[0] & 1) != 0;
  const std::uint8_t* descriptions = data + 1;
  const std::vector<std::uint8_t> file(data + 1 + described_sections * description_size, data + size);
  std::vector<vorn::ElfSection> sections(1);
  for (std::size_t i = 0; i < described_sections; ++i) sections.push_back(described(descriptions + i * description_size, file.size()));
  vorn::MemorySource source(file);
  vorn::FileSymbols symbols;
  vorn::read_elf_symbols(source, header, sections, symbols);
  if (symbols.size() > file.size()) std::abort();
  for (const vorn::FileSymbol& symbol : symbols.by_address()) {
    const std::string_view name = symbols.name(symbol);
    if (name.empty() || name.size() > file.size() + 4) std::abort();
    if (symbols.at(symbol.address) == nullptr) std::abort();
  }
  return 0;
}
