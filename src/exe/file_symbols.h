// The symbols a file gives its own addresses: ELF symbol tables and PLT entries today, PE
// exports and imports as their readers hand them over. This is the whole hand-over: a reader
// calls `add(address, name, kind)` for each symbol it finds (an image address, the name as the
// file spells it, raw), then `finish()` once. The table sorts them by address, keeps one copy of
// a name repeated at one address (a .symtab and a .dynsym list the same functions), and answers
// lookups by address. Names are copied into one block of text, each ended by a zero, so the
// table costs little more than the names themselves and a lookup hands out a C string. A reader
// with a whole string table (ELF) reads it straight into the text with `add_text_room` and adds
// its symbols by where their names start there, `add_named`, without copying each name.
// These are never the user's names: the names layer shows them beside the user's own, which
// win, and only the user's are kept across runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class SymbolKind : std::uint8_t { function, object, plt_entry, exported, imported };

struct FileSymbol {
  std::uint64_t address = 0;
  std::uint32_t name = 0;  // where the name starts in the table's text
  SymbolKind kind = SymbolKind::function;
  // Among several names of one address the lowest rank is the one shown.
  std::uint8_t rank = 0;
};

class FileSymbols {
 public:
  // Room for `count` symbols whose names take about `text_bytes` bytes.
  void reserve(std::size_t count, std::size_t text_bytes);
  // A symbol for an image address; an empty name, a name with a zero byte in it, or the
  // address all ones is passed over. `rank` orders the names of one address (lowest shown).
  void add(std::uint64_t address, std::string_view name, SymbolKind kind, std::uint8_t rank = 0);
  // Room at the end of the text for `size` bytes (zeros until written) and a zero after them,
  // so that every name written there ends; `bytes` stays valid until the next addition.
  // Nullopt when the text would pass 4 GiB.
  struct TextRoom {
    std::uint32_t start = 0;
    std::span<char> bytes;
  };
  std::optional<TextRoom> add_text_room(std::size_t size);
  // A symbol whose name starts at `name` in the text (in a room); passed over as `add` passes
  // names over: outside the text, empty, or the address all ones.
  void add_named(std::uint64_t address, std::uint32_t name, SymbolKind kind, std::uint8_t rank = 0);
  // Sorts what was added and drops repeats; lookups need it done.
  void finish();
  void clear();

  std::span<const FileSymbol> by_address() const { return symbols_; }
  std::size_t size() const { return symbols_.size(); }
  bool empty() const { return symbols_.empty(); }
  // The symbol shown for an address; nullptr for none.
  const FileSymbol* at(std::uint64_t address) const;
  const char* text(const FileSymbol& symbol) const { return text_at(symbol.name); }
  // The name starting at a place in the text (one `add_named` would take).
  const char* text_at(std::uint32_t name) const { return text_.data() + name; }
  std::string_view name(const FileSymbol& symbol) const { return text(symbol); }
  // The bytes the table holds on the heap.
  std::size_t memory_size() const { return symbols_.capacity() * sizeof(FileSymbol) + text_.capacity(); }

 private:
  std::vector<FileSymbol> symbols_;
  std::string text_;
};

}  // namespace vorn
