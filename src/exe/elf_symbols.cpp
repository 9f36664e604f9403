#include "exe/elf_symbols.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exe/byte_fields.h"

namespace vorn {

namespace {

constexpr std::uint32_t section_rela = 4;
constexpr std::uint32_t section_rel = 9;
constexpr std::uint16_t undefined_section = 0;
constexpr std::uint16_t first_reserved_section = 0xFF00;  // SHN_LORESERVE: ABS, COMMON, ...
constexpr std::uint8_t type_object = 1;
constexpr std::uint8_t type_function = 2;
constexpr std::uint8_t type_indirect_function = 10;  // STT_GNU_IFUNC
constexpr std::uint8_t binding_global = 1;
constexpr std::uint8_t binding_weak = 2;
// The x86 PLT: entries of 16 bytes; .plt starts with one entry shared by all.
constexpr std::uint64_t plt_entry_size = 16;
constexpr std::uint8_t plt_rank = 6;

struct RawSymbol {
  std::uint32_t name = 0;
  std::uint8_t info = 0;
  std::uint16_t section = 0;
  std::uint64_t value = 0;
};

// A symbol table with its string table, both as read from the file.
struct SymbolTable {
  std::vector<std::uint8_t> entries;
  std::vector<std::uint8_t> strings;
  std::size_t entry_size = 0;
  bool is_64 = false;

  std::size_t count() const { return entry_size != 0 ? entries.size() / entry_size : 0; }

  RawSymbol symbol(std::size_t index) const {
    const std::span<const std::uint8_t> entry = std::span(entries).subspan(index * entry_size, entry_size);
    if (is_64) return {dword_field(entry, 0), byte_field(entry, 4), word_field(entry, 6), qword_field(entry, 8)};
    return {dword_field(entry, 0), byte_field(entry, 12), word_field(entry, 14), dword_field(entry, 4)};
  }

  std::string_view name(const RawSymbol& symbol) const { return string_in_table(strings, symbol.name); }
};

std::optional<SymbolTable> load_table(ByteSource& source, const ElfHeader& header, std::span<const ElfSection> sections,
                                      std::size_t index) {
  if (index >= sections.size()) return std::nullopt;
  const ElfSection& table = sections[index];
  if (table.type != elf_section_symtab && table.type != elf_section_dynsym) return std::nullopt;
  const std::size_t smallest = header.is_64 ? 24 : 16;
  const std::uint64_t entry_size = table.entry_size != 0 ? table.entry_size : smallest;
  if (entry_size < smallest || entry_size > table.size || table.link >= sections.size()) return std::nullopt;
  SymbolTable loaded{read_section_bytes(source, table), read_section_bytes(source, sections[table.link]),
                     static_cast<std::size_t>(entry_size), header.is_64};
  return loaded;
}

// Functions rank before objects, and global names before weak and local ones, so that the
// name a program exports is the one shown for its address.
std::optional<std::uint8_t> symbol_rank(const RawSymbol& symbol) {
  if (symbol.value == 0 || symbol.section == undefined_section || symbol.section >= first_reserved_section) {
    return std::nullopt;
  }
  const std::uint8_t type = symbol.info & 0xF;
  const std::uint8_t binding = symbol.info >> 4;
  const std::uint8_t by_binding = binding == binding_global ? 0 : binding == binding_weak ? 1 : 2;
  if (type == type_function || type == type_indirect_function) return by_binding;
  if (type == type_object) return static_cast<std::uint8_t>(3 + by_binding);
  return std::nullopt;
}

void add_table_symbols(const SymbolTable& table, FileSymbols& symbols) {
  symbols.reserve(table.count(), table.strings.size());
  for (std::size_t i = 0; i < table.count(); ++i) {
    const RawSymbol symbol = table.symbol(i);
    const std::optional<std::uint8_t> rank = symbol_rank(symbol);
    if (!rank) continue;
    const SymbolKind kind = *rank < 3 ? SymbolKind::function : SymbolKind::object;
    symbols.add(symbol.value, table.name(symbol), kind, *rank);
  }
}

const ElfSection* section_named(std::span<const ElfSection> sections, std::string_view name) {
  for (const ElfSection& section : sections) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

// Where the stubs of the PLT start and end: .plt.sec when the image has one (each entry's
// stub), else .plt after its shared first entry.
struct PltStubs {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

std::optional<PltStubs> plt_stubs(std::span<const ElfSection> sections) {
  if (const ElfSection* secondary = section_named(sections, ".plt.sec")) {
    return PltStubs{secondary->address, secondary->address + secondary->size};
  }
  if (const ElfSection* plt = section_named(sections, ".plt"); plt != nullptr && plt->size > plt_entry_size) {
    return PltStubs{plt->address + plt_entry_size, plt->address + plt->size};
  }
  return std::nullopt;
}

const ElfSection* plt_relocations(std::span<const ElfSection> sections) {
  for (const char* name : {".rela.plt", ".rel.plt"}) {
    const ElfSection* found = section_named(sections, name);
    if (found != nullptr && (found->type == section_rela || found->type == section_rel)) return found;
  }
  return nullptr;
}

void add_plt_entries(ByteSource& source, const ElfHeader& header, std::span<const ElfSection> sections,
                     FileSymbols& symbols) {
  const ElfSection* relocations = plt_relocations(sections);
  const std::optional<PltStubs> stubs = plt_stubs(sections);
  if (relocations == nullptr || !stubs || stubs->end < stubs->start) return;
  const std::optional<SymbolTable> table = load_table(source, header, sections, relocations->link);
  if (!table) return;
  const bool with_addend = relocations->type == section_rela;
  const std::size_t smallest = header.is_64 ? (with_addend ? 24 : 16) : (with_addend ? 12 : 8);
  const std::uint64_t entry_size = relocations->entry_size != 0 ? relocations->entry_size : smallest;
  if (entry_size < smallest) return;
  const std::vector<std::uint8_t> entries = read_section_bytes(source, *relocations);
  const std::uint64_t count = std::min<std::uint64_t>(entries.size() / entry_size, (stubs->end - stubs->start) / plt_entry_size);
  std::string name;
  for (std::uint64_t n = 0; n < count; ++n) {
    const std::span<const std::uint8_t> entry = std::span(entries).subspan(n * entry_size, entry_size);
    const std::uint64_t symbol_index = header.is_64 ? qword_field(entry, 8) >> 32 : dword_field(entry, 4) >> 8;
    if (symbol_index == 0 || symbol_index >= table->count()) continue;
    const std::string_view symbol_name = table->name(table->symbol(symbol_index));
    if (symbol_name.empty()) continue;
    name.assign(symbol_name).append("@plt");
    symbols.add(stubs->start + n * plt_entry_size, name, SymbolKind::plt_entry, plt_rank);
  }
}

}  // namespace

void read_elf_symbols(ByteSource& source, const ElfHeader& header, std::span<const ElfSection> sections,
                      FileSymbols& symbols) {
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].type != elf_section_symtab && sections[i].type != elf_section_dynsym) continue;
    if (const std::optional<SymbolTable> table = load_table(source, header, sections, i)) add_table_symbols(*table, symbols);
  }
  add_plt_entries(source, header, sections, symbols);
  symbols.finish();
}

}  // namespace vorn
