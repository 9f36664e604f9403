#include "exe/elf_symbols.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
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
// Text set aside for each PLT entry's "name@plt" before the names are known: most fit.
constexpr std::uint64_t plt_name_room = 64;

struct RawSymbol {
  std::uint32_t name = 0;
  std::uint8_t info = 0;
  std::uint16_t section = 0;
  std::uint64_t value = 0;
};

// A symbol table as read from the file; its string table is read into the symbols' own text.
struct SymbolTable {
  std::vector<std::uint8_t> entries;
  std::size_t entry_size = 0;
  bool is_64 = false;
  std::uint32_t strings = 0;    // where the string table starts in the symbols' text
  std::uint64_t names_end = 0;  // a name starting here or later has no zero in its table

  std::size_t count() const { return entry_size != 0 ? entries.size() / entry_size : 0; }

  RawSymbol symbol(std::size_t index) const {
    const std::span<const std::uint8_t> entry = std::span(entries).subspan(index * entry_size, entry_size);
    if (is_64) return {dword_field(entry, 0), byte_field(entry, 4), word_field(entry, 6), qword_field(entry, 8)};
    return {dword_field(entry, 0), byte_field(entry, 12), word_field(entry, 14), dword_field(entry, 4)};
  }

  // Where a symbol's name starts in the symbols' text; nullopt for a name outside its table or
  // without a zero before the table's end.
  std::optional<std::uint32_t> name_at(const RawSymbol& symbol) const {
    if (symbol.name >= names_end) return std::nullopt;
    return static_cast<std::uint32_t>(strings + symbol.name);
  }
};

// A string table read whole into the symbols' text, once for all the tables that use it.
struct LoadedStrings {
  std::uint32_t section = 0;
  std::uint32_t start = 0;
  std::uint64_t names_end = 0;
};

std::optional<LoadedStrings> load_strings(ByteSource& source, const ElfSection& table, std::uint32_t section,
                                          FileSymbols& symbols) {
  const std::uint64_t size = table.in_file(source.size()) ? table.size : 0;
  const std::optional<FileSymbols::TextRoom> room = symbols.add_text_room(static_cast<std::size_t>(size));
  if (!room) return std::nullopt;
  const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(room->bytes.data()), room->bytes.size());
  const std::int64_t read = bytes.empty() ? 0 : source.read(table.offset, bytes);
  const auto filled = static_cast<std::size_t>(std::max<std::int64_t>(read, 0));
  const auto last_zero = std::find(std::make_reverse_iterator(bytes.begin() + static_cast<std::ptrdiff_t>(filled)),
                                   bytes.rend(), std::uint8_t{0});
  return LoadedStrings{section, room->start, static_cast<std::uint64_t>(bytes.rend() - last_zero)};
}

// The symbol tables of the image, each with its string table loaded once.
class SymbolTables {
 public:
  SymbolTables(ByteSource& source, const ElfHeader& header, std::span<const ElfSection> sections, FileSymbols& symbols)
      : source_(source), header_(header), sections_(sections), symbols_(symbols) {}

  const SymbolTable* table(std::size_t index) {
    for (const auto& [loaded_index, table] : tables_) {
      if (loaded_index == index) return &table;
    }
    std::optional<SymbolTable> loaded = load_table(index);
    if (!loaded) return nullptr;
    return &tables_.emplace_back(index, std::move(*loaded)).second;
  }

 private:
  std::optional<SymbolTable> load_table(std::size_t index) {
    if (index >= sections_.size()) return std::nullopt;
    const ElfSection& table = sections_[index];
    if (table.type != elf_section_symtab && table.type != elf_section_dynsym) return std::nullopt;
    const std::size_t smallest = header_.is_64 ? 24 : 16;
    const std::uint64_t entry_size = table.entry_size != 0 ? table.entry_size : smallest;
    if (entry_size < smallest || entry_size > table.size || table.link >= sections_.size()) return std::nullopt;
    const std::optional<LoadedStrings> strings = strings_of(table.link);
    if (!strings) return std::nullopt;
    return SymbolTable{read_section_bytes(source_, table), static_cast<std::size_t>(entry_size), header_.is_64,
                       strings->start, strings->names_end};
  }

  std::optional<LoadedStrings> strings_of(std::uint32_t section) {
    for (const LoadedStrings& loaded : strings_) {
      if (loaded.section == section) return loaded;
    }
    std::optional<LoadedStrings> loaded = load_strings(source_, sections_[section], section, symbols_);
    if (loaded) strings_.push_back(*loaded);
    return loaded;
  }

  ByteSource& source_;
  const ElfHeader& header_;
  std::span<const ElfSection> sections_;
  FileSymbols& symbols_;
  std::deque<std::pair<std::size_t, SymbolTable>> tables_;  // a table handed out stays where it is
  std::vector<LoadedStrings> strings_;
};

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
  symbols.reserve(table.count(), 0);
  for (std::size_t i = 0; i < table.count(); ++i) {
    const RawSymbol symbol = table.symbol(i);
    const std::optional<std::uint8_t> rank = symbol_rank(symbol);
    const std::optional<std::uint32_t> name = table.name_at(symbol);
    if (!rank || !name) continue;
    const SymbolKind kind = *rank < 3 ? SymbolKind::function : SymbolKind::object;
    symbols.add_named(symbol.value, *name, kind, *rank);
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
                     SymbolTables& tables, FileSymbols& symbols) {
  const ElfSection* relocations = plt_relocations(sections);
  const std::optional<PltStubs> stubs = plt_stubs(sections);
  if (relocations == nullptr || !stubs || stubs->end < stubs->start) return;
  const SymbolTable* table = tables.table(relocations->link);
  if (table == nullptr) return;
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
    const std::optional<std::uint32_t> symbol_name = table->name_at(table->symbol(symbol_index));
    if (!symbol_name) continue;
    name.assign(symbols.text_at(*symbol_name)).append("@plt");
    symbols.add(stubs->start + n * plt_entry_size, name, SymbolKind::plt_entry, plt_rank);
  }
}

// Room for the string tables the symbol tables name and for the PLT entries' names, so that the
// text is not moved as they are read into it one after another.
void reserve_text(ByteSource& source, std::span<const ElfSection> sections, FileSymbols& symbols) {
  std::uint64_t bytes = 0;
  for (const ElfSection& section : sections) {
    if (section.type != elf_section_symtab && section.type != elf_section_dynsym) continue;
    if (section.link < sections.size() && sections[section.link].in_file(source.size())) bytes += sections[section.link].size + 1;
  }
  if (const ElfSection* relocations = plt_relocations(sections); relocations != nullptr && relocations->in_file(source.size())) {
    bytes += relocations->size / (relocations->entry_size != 0 ? relocations->entry_size : 8) * plt_name_room;
  }
  symbols.reserve(0, static_cast<std::size_t>(std::min(bytes, source.size())));
}

}  // namespace

void read_elf_symbols(ByteSource& source, const ElfHeader& header, std::span<const ElfSection> sections,
                      FileSymbols& symbols) {
  reserve_text(source, sections, symbols);
  SymbolTables tables(source, header, sections, symbols);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].type != elf_section_symtab && sections[i].type != elf_section_dynsym) continue;
    if (const SymbolTable* table = tables.table(i)) add_table_symbols(*table, symbols);
  }
  add_plt_entries(source, header, sections, tables, symbols);
  symbols.finish();
}

}  // namespace vorn
