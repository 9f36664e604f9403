/*
 * Keeps every name and comment in a pool of entries, reached through three balanced indexes:
 * global entries by address, local entries by address, and all entries by text. Each index links
 * the entry through a node of its own from a second pool. A change first settles any pending bulk
 * read, then checks the rules of refusal and links the entry. Unlinking leaves the entry's memory
 * in the pool until clear. A bulk read given to add_when_used waits until the store is first used,
 * and an optional place reader answers single lookups meanwhile. The in-order snapshots of the
 * indexes are cached until the next change.
 */
#include "names/name_store.h"

#include <algorithm>
#include <new>

namespace vorn {

NameStore names;

namespace {

// An address no entry may hold: refusal, the bulk indexing, looked_up and shift_fits all turn it
// away.
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// A probe for the address indexes: the entry of `kind` at `address`.
auto at_address(std::uint64_t address, NameKind kind) {
  // Negative when the probed place lies before the entry; for example, probing address 16 against
  // an entry at 32 gives -1.
  return [address, kind](const NameEntry& entry) {
    if (address != entry.address) return address < entry.address ? -1 : 1;
    if (kind != entry.kind) return kind < entry.kind ? -1 : 1;
    return 0;
  };
}

// Scope is compared first, so a sort over both scopes puts every global node before every local
// one, which the split in index_at_once relies on.
bool in_address_order(const IndexNode& left, const IndexNode& right) {
  if (left.entry->scope != right.entry->scope) return left.entry->scope < right.entry->scope;
  return compare_by_address(*left.entry, *right.entry) < 0;
}

bool in_text_order(const IndexNode& left, const IndexNode& right) { return compare_by_text(*left.entry, *right.entry) < 0; }

// Sorted nodes of one scope and kind at one place, or two names of one text, clash.
bool same_place(const IndexNode& left, const IndexNode& right) {
  return left.entry->scope == right.entry->scope && compare_by_address(*left.entry, *right.entry) == 0;
}

// Only names clash by text; names of equal folded text end up next to each other, because the text
// order puts names before comments of that text.
bool same_name(const IndexNode& left, const IndexNode& right) {
  return left.entry->kind == NameKind::name && right.entry->kind == NameKind::name &&
         compare_name_texts(left.entry->text, right.entry->text) == 0;
}

template <typename Nodes, typename Order>
void sort_nodes(Nodes first, Nodes last, Order order) {
  if (!std::is_sorted(first, last, order)) std::sort(first, last, order);
}

}  // namespace

NameStore::NameStore() : global_(compare_by_address), local_(compare_by_address), text_(compare_by_text) {}

IndexNode& NameStore::new_node(NameEntry& entry) {
  IndexNode& node = node_pool_.emplace_back();
  node.entry = &entry;
  return node;
}

NameResult NameStore::refusal(NameScope scope, std::uint64_t address, std::string_view text, NameKind kind) const {
  if (address == all_ones || find_at(scope, address, kind) != nullptr) return NameResult::address_taken;
  // Only a name's text must be unique, with ASCII case folded; texts are already cut to 259 bytes
  // here, so two names that share their first 259 bytes clash.
  if (kind == NameKind::name && find_name(text) != nullptr) return NameResult::text_taken;
  return NameResult::added;
}

void NameStore::link(NameEntry& entry) {
  // Both nodes are made before either index changes, so a bad_alloc from the node pool leaves the
  // indexes as they were.
  IndexNode& by_address = new_node(entry);
  IndexNode& by_text = new_node(entry);
  discard_snapshots();
  index_of(entry.scope).insert(by_address);
  text_.insert(by_text);
}

NameResult NameStore::add(NameScope scope, std::uint64_t address, std::string_view text, NameKind kind) {
  settle();
  text = text.substr(0, longest_name_text);
  if (const NameResult refused = refusal(scope, address, text, kind); refused != NameResult::added) return refused;
  try {
    link(entry_pool_.emplace_back(NameEntry{address, scope, kind, std::string(text)}));
  } catch (const std::bad_alloc&) {
    return NameResult::no_memory;
  }
  return NameResult::added;
}

void NameStore::add_when_used(EntryReader read) { add_when_used(std::move(read), nullptr); }

void NameStore::add_when_used(EntryReader read, PlaceReader look) {
  // A reader already pending is run first, so replacing it loses none of its entries.
  settle();
  waiting_ = std::move(read);
  look_ = std::move(look);
}

void NameStore::settle() const {
  if (!waiting_) return;
  // The reader is moved out and both readers are cleared before reading, so the settle in add_many
  // and any lookup made meanwhile go to the indexes instead of starting the read again.
  const EntryReader read = std::move(waiting_);
  waiting_ = nullptr;
  look_ = nullptr;
  const_cast<NameStore&>(*this).add_many(read);
}

std::optional<NameEntry*> NameStore::looked_up(NameScope scope, std::uint64_t address, NameKind kind) const {
  // nullopt sends entry_at to settle and search the indexes; so do a full cache and an unsure
  // answer.
  if (!waiting_ || !look_) return std::nullopt;
  const auto place = std::tuple(scope, kind, address);
  if (const auto known = looked_.find(place); known != looked_.end()) return known->second;
  if (looked_.size() >= places_looked_at_most) return std::nullopt;
  if (address == all_ones) return looked_[place] = nullptr;
  std::string text;
  const PlaceAnswer answer = look_(scope, address, kind, text);
  if (answer == PlaceAnswer::unsure) return std::nullopt;
  NameEntry* entry = nullptr;
  if (answer == PlaceAnswer::found) {
    text.resize(std::min(text.size(), longest_name_text));
    // A found entry lives in looked_entries_, apart from the indexes, and the cache answers the
    // next lookup of that place.
    entry = &looked_entries_.emplace_back(NameEntry{address, scope, kind, std::move(text)});
  }
  return looked_[place] = entry;
}

NameResult NameStore::add_many(const EntryReader& read) {
  settle();
  const std::size_t first = entry_pool_.size();
  bool held = true;
  // Entries are staged in the pool first; after a bad_alloc the later ones are dropped, but those
  // already staged are still indexed and no_memory is reported.
  read([&](NameScope scope, std::uint64_t address, std::string_view text, NameKind kind) {
    if (!held) return;
    try {
      entry_pool_.emplace_back(NameEntry{address, scope, kind, std::string(text.substr(0, longest_name_text))});
    } catch (const std::bad_alloc&) {
      held = false;
    }
  });
  discard_snapshots();
  const NameResult linked = index_at_once(first) ? NameResult::added : link_each(first);
  return held ? linked : NameResult::no_memory;
}

bool NameStore::index_at_once(std::size_t first) {
  // Only an empty store takes the fast path; entries joining others need the checks of link_each.
  if (count() != 0) return false;
  const std::size_t nodes_before = node_pool_.size();
  const std::size_t staged = entry_pool_.size() - first;
  try {
    // Two nodes per staged entry: with 10 nodes before and 3 entries, nodes 10–12 go to the
    // address indexes and nodes 13–15 to the text index.
    for (int block = 0; block < 2; ++block) {
      for (std::size_t i = first; i < entry_pool_.size(); ++i) new_node(entry_pool_[i]);
    }
  } catch (const std::bad_alloc&) {
    node_pool_.resize(nodes_before);
    return false;
  }
  const auto by_address = node_pool_.begin() + static_cast<std::ptrdiff_t>(nodes_before);
  const auto by_text = by_address + static_cast<std::ptrdiff_t>(staged);
  sort_nodes(by_address, by_text, in_address_order);
  sort_nodes(by_text, node_pool_.end(), in_text_order);
  // A clash means the rules of refusal would drop some entry, so the new nodes are discarded and
  // link_each decides entry by entry.
  const bool clash = std::adjacent_find(by_address, by_text, same_place) != by_text ||
                     std::adjacent_find(by_text, node_pool_.end(), same_name) != node_pool_.end() ||
                     std::any_of(by_address, by_text, [](const IndexNode& node) { return node.entry->address == all_ones; });
  if (clash) {
    node_pool_.resize(nodes_before);
    return false;
  }
  // Globals precede locals in the address order, so one split point divides the run between the
  // two address indexes.
  const auto locals = std::partition_point(by_address, by_text, [](const IndexNode& node) { return !node.entry->is_local(); });
  global_.assign_sorted(by_address, locals);
  local_.assign_sorted(locals, by_text);
  text_.assign_sorted(by_text, node_pool_.end());
  return true;
}

// The slow way, for entries joining others or clashing: each is checked and inserted in turn.
NameResult NameStore::link_each(std::size_t first) {
  for (std::size_t i = first; i < entry_pool_.size(); ++i) {
    const NameEntry& entry = entry_pool_[i];
    // A refused entry stays in the pool unlinked, so of two clashing entries the one read earlier
    // wins.
    if (refusal(entry.scope, entry.address, entry.text, entry.kind) != NameResult::added) continue;
    try {
      link(entry_pool_[i]);
    } catch (const std::bad_alloc&) {
      return NameResult::no_memory;
    }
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
  settle();
  NameEntry* entry = entry_at(scope, address, NameKind::comment);
  // The text must match exactly, case included, so a stale text deletes nothing.
  return entry != nullptr && entry->text == text && unlink(entry);
}

bool NameStore::delete_at(NameScope scope, std::uint64_t address, NameKind kind) {
  settle();
  return unlink(entry_at(scope, address, kind));
}

const NameEntry* NameStore::find_at(NameScope scope, std::uint64_t address, NameKind kind) const {
  return entry_at(scope, address, kind);
}

const NameEntry* NameStore::find_name(std::string_view text) const { return name_with(text); }

NameEntry* NameStore::entry_at(NameScope scope, std::uint64_t address, NameKind kind) const {
  // While a place reader is pending, a lookup needs no full read; the delete methods settle first,
  // so they reach indexed entries.
  if (const std::optional<NameEntry*> looked = looked_up(scope, address, kind)) return *looked;
  settle();
  return index(scope).find(at_address(address, kind));
}

NameEntry* NameStore::name_with(std::string_view text) const {
  settle();
  return text_.find([text](const NameEntry& entry) {
    if (const int order = compare_name_texts(text, entry.text)) return order;
    // For an equal text a comment reports the probe as lower, which sends the search left toward
    // the name that sorts before it.
    return entry.kind == NameKind::name ? 0 : -1;
  });
}

void NameStore::clear() {
  waiting_ = nullptr;
  look_ = nullptr;
  looked_ = {};
  looked_entries_ = {};
  discard_snapshots();
  global_.clear();
  local_.clear();
  text_.clear();
  node_pool_ = {};
  entry_pool_ = {};
}

bool NameStore::shift_fits(NameScope scope, std::uint64_t from, std::uint64_t distance) const {
  settle();
  // The distance wraps as two's complement: a distance of 2^64-16 moves entries 16 down.
  const bool downwards = static_cast<std::int64_t>(distance) < 0;
  bool fits = true;
  index(scope).walk([&](const NameEntry& entry) {
    if (!fits || entry.address < from) return;
    const std::uint64_t moved = entry.address + distance;
    const bool wrapped = downwards ? moved > entry.address : moved < entry.address;
    const NameEntry* there = wrapped || moved == all_ones ? nullptr : find_at(scope, moved, entry.kind);
    // An entry may land where another moving entry stands, but not on one below `from`, which
    // stays put; wrapping past either end or landing on the reserved address also fails.
    if (wrapped || moved == all_ones || (there != nullptr && there->address < from)) fits = false;
  });
  return fits;
}

std::size_t NameStore::shift(NameScope scope, std::uint64_t from, std::uint64_t distance) {
  if (distance == 0) return 0;
  settle();
  std::size_t moved = 0;
  BalancedIndex& index = index_of(scope);
  // Addresses change in place, leaving the order broken until the resorts below; the text index is
  // resorted too, because the address breaks ties there.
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
