#include "names/symbol_names.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "exe/executable_state.h"
#include "names/name_entry.h"

namespace vorn {
namespace {

bool symbols_shown = true;
bool raw_names = false;
// Demangled texts by the symbol's place in the table's text, made when first asked for.
std::unordered_map<std::uint32_t, std::string> demangled_texts;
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

const char* symbol_text(const FileSymbol& symbol) {
  const char* raw = open_file_symbols().text(symbol);
  if (raw_names || raw[0] != '_' || raw[1] != 'Z') return raw;
  auto [place, made] = demangled_texts.try_emplace(symbol.name);
  if (made) place->second = demangled_name(raw);
  return place->second.c_str();
}

std::span<const FileSymbol* const> symbols_by_text() {
  const FileSymbols& symbols = open_file_symbols();
  if (text_order.size() != symbols.size() || text_order_raw != raw_names) {
    // Each text looked up once, not at every comparison.
    std::vector<std::pair<std::string_view, const FileSymbol*>> keyed;
    keyed.reserve(symbols.size());
    for (const FileSymbol& symbol : symbols.by_address()) keyed.emplace_back(symbol_text(symbol), &symbol);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& left, const auto& right) { return compare_name_texts(left.first, right.first) < 0; });
    text_order.clear();
    text_order.reserve(keyed.size());
    for (const auto& [text, symbol] : keyed) text_order.push_back(symbol);
    text_order_raw = raw_names;
  }
  return text_order;
}

void forget_symbol_texts() {
  demangled_texts = {};
  text_order = {};
}

}  // namespace vorn
