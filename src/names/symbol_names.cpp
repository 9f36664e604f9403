#include "names/symbol_names.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "exe/executable_state.h"
#include "names/demangled_start.h"
#include "names/name_entry.h"

namespace vorn {
namespace {

bool symbols_shown = true;
bool raw_names = false;
constexpr std::uint32_t not_made = ~std::uint32_t{0};
// Demangled texts, made when first asked for; a deque, so that a text handed out stays where it
// is as more are made. Found through the symbol's place in the table.
std::deque<std::string> demangled_texts;
std::vector<std::uint32_t> demangled_text_of;
std::vector<const FileSymbol*> text_order;
bool text_order_raw = false;  // the order is that of the raw texts

struct FreeDeleter {
  void operator()(char* text) const { std::free(text); }
};

}  // namespace

void reset_symbol_switches() {
  symbols_shown = true;
  raw_names = false;
}

bool file_symbols_shown() { return symbols_shown; }
void toggle_file_symbols() { symbols_shown = !symbols_shown; }
bool raw_symbol_names() { return raw_names; }
void toggle_raw_symbol_names() { raw_names = !raw_names; }

const FileSymbols& open_file_symbols() { return open_image_symbols(); }

const FileSymbol* shown_symbol_at(std::uint64_t address) {
  return symbols_shown ? open_file_symbols().at(address) : nullptr;
}

std::string demangled_name(std::string_view raw) {
  if (!raw.starts_with("_Z")) return std::string(raw);
  const std::size_t suffix = std::min(raw.find('@'), raw.size());
  const std::string mangled(raw.substr(0, suffix));
  int status = 0;
  const std::unique_ptr<char, FreeDeleter> plain(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status));
  if (status != 0 || plain == nullptr) return std::string(raw);
  return std::string(plain.get()).append(raw.substr(suffix));
}

namespace {

bool is_mangled(const char* raw) { return raw[0] == '_' && raw[1] == 'Z'; }

// The most of a name's start the sort reads at first: enough to set most names apart, so that
// longer texts are read whole only where they start alike.
constexpr std::size_t sort_key_length = 64;

// A C++ name's demangled text, read from its mangled form where that reads whole (as the
// runtime's demangler writes it, and at a small part of its cost), else demangled.
std::string made_text(std::string_view raw) {
  const std::size_t suffix = std::min(raw.find('@'), raw.size());
  std::string text;
  if (!append_demangled_start(raw.substr(0, suffix), text)) return demangled_name(raw);
  return text.append(raw.substr(suffix));
}

// Where a symbol's demangled text is among those made; `not_made` until it is made.
std::uint32_t& made_text_of(const FileSymbols& symbols, const FileSymbol& symbol) {
  if (demangled_text_of.size() != symbols.size()) demangled_text_of.assign(symbols.size(), not_made);
  return demangled_text_of[static_cast<std::size_t>(&symbol - symbols.by_address().data())];
}

const std::string& demangled_text(const FileSymbols& symbols, const FileSymbol& symbol) {
  std::uint32_t& made = made_text_of(symbols, symbol);
  if (made == not_made) {
    made = static_cast<std::uint32_t>(demangled_texts.size());
    demangled_texts.push_back(made_text(symbols.text(symbol)));
  }
  return demangled_texts[made];
}

std::string_view shown_text(const FileSymbols& symbols, const FileSymbol& symbol) {
  const char* raw = symbols.text(symbol);
  if (raw_names || !is_mangled(raw)) return raw;
  return demangled_text(symbols, symbol);
}

// A symbol on its way to the menu's order: as much of its shown text as is known without
// demangling it, and whether that is all of it.
struct SortKey {
  const FileSymbol* symbol = nullptr;
  std::uint32_t start = 0;  // in the keys' text
  std::uint32_t length = 0;
  bool whole = false;
};

struct SortKeys {
  std::vector<SortKey> keys;
  std::string text;
};

// What is known of a symbol's shown text without demangling it: a name that is not mangled,
// or is already demangled, whole; else the start its mangled form tells (an "@" suffix kept
// after a whole text). A name whose start cannot be told is demangled now: with nothing known
// it would be demangled at its first comparison anyway.
SortKey known_text(const FileSymbols& symbols, const FileSymbol& symbol, std::string& text) {
  const char* raw = symbols.text(symbol);
  const std::size_t start = text.size();
  bool whole = true;
  if (raw_names || !is_mangled(raw)) {
    text.append(raw);
  } else if (const std::uint32_t made = made_text_of(symbols, symbol); made != not_made) {
    text.append(demangled_texts[made]);
  } else {
    const std::string_view name = raw;
    const std::size_t suffix = std::min(name.find('@'), name.size());
    whole = append_demangled_start(name.substr(0, suffix), text, sort_key_length);
    if (whole) text.append(name.substr(suffix));
    if (text.size() == start) {
      text.append(demangled_text(symbols, symbol));
      whole = true;
    }
  }
  return {&symbol, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(text.size() - start), whole};
}

SortKeys sort_keys(const FileSymbols& symbols) {
  SortKeys sorting;
  sorting.keys.reserve(symbols.size());
  for (const FileSymbol& symbol : symbols.by_address()) sorting.keys.push_back(known_text(symbols, symbol, sorting.text));
  return sorting;
}

// The menu's order of two symbols, from what is known of their texts where that decides it,
// else from their whole texts (demangled then, once).
class KeyOrder {
 public:
  KeyOrder(const FileSymbols& symbols, const SortKeys& sorting) : symbols_(symbols), text_(sorting.text) {}

  bool operator()(const SortKey& left, const SortKey& right) const {
    const std::string_view known_left = known(left);
    const std::string_view known_right = known(right);
    const std::size_t common = std::min(known_left.size(), known_right.size());
    if (const int order = compare_name_texts(known_left.substr(0, common), known_right.substr(0, common)); order != 0) {
      return order < 0;
    }
    if (left.whole && right.whole) return known_left.size() < known_right.size();
    if (left.whole && known_left.size() < known_right.size()) return true;
    if (right.whole && known_right.size() < known_left.size()) return false;
    return compare_name_texts(whole_text(left), whole_text(right)) < 0;
  }

 private:
  std::string_view known(const SortKey& key) const { return std::string_view(text_).substr(key.start, key.length); }
  std::string_view whole_text(const SortKey& key) const {
    return key.whole ? known(key) : shown_text(symbols_, *key.symbol);
  }

  const FileSymbols& symbols_;
  const std::string& text_;
};

}  // namespace

const char* symbol_text(const FileSymbol& symbol) {
  // Both texts are whole strings: the view ends where the string does.
  return shown_text(open_file_symbols(), symbol).data();
}

std::span<const FileSymbol* const> symbols_by_text() {
  const FileSymbols& symbols = open_file_symbols();
  if (text_order.size() != symbols.size() || text_order_raw != raw_names) {
    SortKeys sorting = sort_keys(symbols);
    std::stable_sort(sorting.keys.begin(), sorting.keys.end(), KeyOrder(symbols, sorting));
    text_order.clear();
    text_order.reserve(sorting.keys.size());
    for (const SortKey& key : sorting.keys) text_order.push_back(key.symbol);
    text_order_raw = raw_names;
  }
  return text_order;
}

void forget_symbol_texts() {
  demangled_texts = {};
  demangled_text_of = {};
  text_order = {};
}

}  // namespace vorn
