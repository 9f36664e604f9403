#include "names/name_store.h"

#include <new>

namespace vorn {

NameStore names;

namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// A probe for the address indexes: the entry of `kind` at `address`.
auto at_address(std::uint64_t address, NameKind kind) {
  return [address, kind](const NameEntry& entry) {
    if (address != entry.address) return address < entry.address ? -1 : 1;
    if (kind != entry.kind) return kind < entry.kind ? -1 : 1;
    return 0;
  };
}

}  // namespace

NameStore::NameStore() : global_(compare_by_address), local_(compare_by_address), text_(compare_by_text) {}

IndexNode& NameStore::new_node(NameEntry& entry) {
  IndexNode& node = node_pool_.emplace_back();
  node.entry = &entry;
  return node;
}

NameResult NameStore::add(NameScope scope, std::uint64_t address, std::string_view text, NameKind kind) {
  if (address == all_ones || find_at(scope, address, kind) != nullptr) return NameResult::address_taken;
  text = text.substr(0, longest_name_text);
  if (kind == NameKind::name && find_name(text) != nullptr) return NameResult::text_taken;
  try {
    NameEntry& entry = entry_pool_.emplace_back(NameEntry{address, scope, kind, std::string(text)});
    IndexNode& by_address = new_node(entry);
    IndexNode& by_text = new_node(entry);
    discard_snapshots();
    index_of(scope).insert(by_address);
    text_.insert(by_text);
  } catch (const std::bad_alloc&) {
    return NameResult::no_memory;
  }
  return NameResult::added;
}

// Unlinks an entry from both its indexes; false for none. Its memory stays in the pool.
bool NameStore::unlink(NameEntry* entry) {
  if (entry == nullptr) return false;
  discard_snapshots();
  index_of(entry->scope).erase(*entry);
  text_.erase(*entry);
  return true;
}

bool NameStore::delete_name(std::string_view text) { return unlink(name_with(text)); }

bool NameStore::delete_comment(NameScope scope, std::uint64_t address, std::string_view text) {
  NameEntry* entry = entry_at(scope, address, NameKind::comment);
  return entry != nullptr && entry->text == text && unlink(entry);
}

bool NameStore::delete_at(NameScope scope, std::uint64_t address, NameKind kind) {
  return unlink(entry_at(scope, address, kind));
}

const NameEntry* NameStore::find_at(NameScope scope, std::uint64_t address, NameKind kind) const {
  return entry_at(scope, address, kind);
}

const NameEntry* NameStore::find_name(std::string_view text) const { return name_with(text); }

NameEntry* NameStore::entry_at(NameScope scope, std::uint64_t address, NameKind kind) const {
  return index(scope).find(at_address(address, kind));
}

NameEntry* NameStore::name_with(std::string_view text) const {
  return text_.find([text](const NameEntry& entry) {
    if (const int order = compare_name_texts(text, entry.text)) return order;
    return entry.kind == NameKind::name ? 0 : -1;
  });
}

void NameStore::clear() {
  discard_snapshots();
  global_.clear();
  local_.clear();
  text_.clear();
  node_pool_ = {};
  entry_pool_ = {};
}

bool NameStore::shift_fits(NameScope scope, std::uint64_t from, std::uint64_t distance) const {
  const bool downwards = static_cast<std::int64_t>(distance) < 0;
  bool fits = true;
  index(scope).walk([&](const NameEntry& entry) {
    if (!fits || entry.address < from) return;
    const std::uint64_t moved = entry.address + distance;
    const bool wrapped = downwards ? moved > entry.address : moved < entry.address;
    const NameEntry* there = wrapped || moved == all_ones ? nullptr : find_at(scope, moved, entry.kind);
    if (wrapped || moved == all_ones || (there != nullptr && there->address < from)) fits = false;
  });
  return fits;
}

std::size_t NameStore::shift(NameScope scope, std::uint64_t from, std::uint64_t distance) {
  if (distance == 0) return 0;
  std::size_t moved = 0;
  BalancedIndex& index = index_of(scope);
  index.walk([&](NameEntry& entry) {
    if (entry.address < from) return;
    entry.address += distance;
    ++moved;
  });
  discard_snapshots();
  index.resort();
  text_.resort();
  return moved;
}

const std::vector<NameEntry*>& NameStore::snapshot(const BalancedIndex& source) {
  const std::size_t slot = &source == &global_ ? 0 : &source == &local_ ? 1 : 2;
  if (!snapshot_valid_[slot]) {
    snapshots_[slot] = source.in_order();
    snapshot_valid_[slot] = true;
  }
  return snapshots_[slot];
}

void NameStore::discard_snapshots() {
  for (std::size_t slot = 0; slot < snapshots_.size(); ++slot) {
    if (!snapshot_valid_[slot]) continue;
    snapshot_valid_[slot] = false;
    snapshots_[slot] = {};
  }
}

}  // namespace vorn
