#include "exe/file_symbols.h"

#include <algorithm>
#include <cstring>

namespace vorn {

namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
// Offsets into the text are 32 bits: a table never takes more text than that.
constexpr std::size_t largest_text = 0xFFFFFFFF;

}  // namespace

void FileSymbols::reserve(std::size_t count, std::size_t text_bytes) {
  symbols_.reserve(symbols_.size() + count);
  text_.reserve(std::min(largest_text, text_.size() + text_bytes));
}

void FileSymbols::add(std::uint64_t address, std::string_view name, SymbolKind kind, std::uint8_t rank) {
  if (address == all_ones || name.empty() || name.find('\0') != std::string_view::npos) return;
  if (name.size() + 1 > largest_text - text_.size()) return;
  symbols_.push_back(FileSymbol{address, static_cast<std::uint32_t>(text_.size()), kind, rank});
  text_.append(name);
  text_.push_back('\0');
}

std::optional<FileSymbols::TextRoom> FileSymbols::add_text_room(std::size_t size) {
  if (size + 1 > largest_text - text_.size()) return std::nullopt;
  const std::size_t start = text_.size();
  text_.resize(start + size + 1);
  return TextRoom{static_cast<std::uint32_t>(start), std::span(text_).subspan(start, size)};
}

void FileSymbols::add_named(std::uint64_t address, std::uint32_t name, SymbolKind kind, std::uint8_t rank) {
  if (address == all_ones || name >= text_.size() || text_[name] == '\0') return;
  symbols_.push_back(FileSymbol{address, name, kind, rank});
}

void FileSymbols::finish() {
  const auto before = [this](const FileSymbol& left, const FileSymbol& right) {
    if (left.address != right.address) return left.address < right.address;
    if (left.rank != right.rank) return left.rank < right.rank;
    return std::strcmp(text(left), text(right)) < 0;
  };
  std::sort(symbols_.begin(), symbols_.end(), before);
  const auto repeated = [this](const FileSymbol& left, const FileSymbol& right) {
    return left.address == right.address && std::strcmp(text(left), text(right)) == 0;
  };
  // Repeats of one rank sit side by side after the sort; a repeat of another rank is rare
  // (a name both local and global) and harmless.
  symbols_.erase(std::unique(symbols_.begin(), symbols_.end(), repeated), symbols_.end());
  // Room set aside and not used goes only when it is much: giving it back copies the whole.
  if (symbols_.capacity() - symbols_.size() > symbols_.size() / 4) symbols_.shrink_to_fit();
  if (text_.capacity() - text_.size() > text_.size() / 4) text_.shrink_to_fit();
}

void FileSymbols::clear() {
  symbols_ = {};
  text_ = {};
}

const FileSymbol* FileSymbols::at(std::uint64_t address) const {
  const auto found = std::lower_bound(symbols_.begin(), symbols_.end(), address,
                                      [](const FileSymbol& symbol, std::uint64_t key) { return symbol.address < key; });
  return found != symbols_.end() && found->address == address ? &*found : nullptr;
}

}  // namespace vorn
