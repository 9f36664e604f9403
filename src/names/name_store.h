// The names and comments of the open file: the entries with their three indexes (global
// entries by file offset, local entries by image address, every entry by text), the pools
// they come from, and the sorted snapshots the names menu works on. Everything is released
// at once when the names are cleared or the file is closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <string_view>
#include <vector>

#include "names/balanced_index.h"
#include "names/name_entry.h"

namespace vorn {

// Results of the store operations.
enum class NameResult : int { added = 1, no_memory = 0, address_taken = -1, text_taken = -2 };

class NameStore {
 public:
  NameStore();
  NameStore(const NameStore&) = delete;
  NameStore& operator=(const NameStore&) = delete;

  // Texts longer than the longest allowed are cut to it.
  NameResult add(NameScope scope, std::uint64_t address, std::string_view text, NameKind kind);
  // Adds many entries at once (the names kept for a file): `read` hands each to the function it
  // is given. The indexes are then built in one pass over the sorted entries, not searched and
  // rebalanced for each. What add() would refuse is left out as add() would leave it out, the
  // entries taken in the order they came; no_memory when not all could be held.
  using EntryTaker = std::function<void(NameScope, std::uint64_t, std::string_view, NameKind)>;
  using EntryReader = std::function<void(const EntryTaker&)>;
  NameResult add_many(const EntryReader& read);
  // The same, but only when the store is first looked at or changed: a file's kept names are
  // read only if something uses them, so a view that shows none opens without reading them.
  // clear() drops them unread.
  void add_when_used(EntryReader read);
  // What one place holds among the entries that wait, as add_many would take them: `none`,
  // `found` with its text, or `unsure` when only reading them all can tell.
  enum class PlaceAnswer : std::uint8_t { none, found, unsure };
  using PlaceReader = std::function<PlaceAnswer(NameScope, std::uint64_t, NameKind, std::string& text)>;
  // The same again, and until they are read, a look at one place (a view's name at the cursor,
  // the labels of a page) asks `look` rather than reading them all. The answers are kept, up to
  // places_looked_at_most, after which the next look reads them all.
  void add_when_used(EntryReader read, PlaceReader look);
  static constexpr std::size_t places_looked_at_most = 4096;
  // Deletes the name with this text (compared as the text index does), of either scope.
  bool delete_name(std::string_view text);
  bool delete_comment(NameScope scope, std::uint64_t address, std::string_view text);
  bool delete_at(NameScope scope, std::uint64_t address, NameKind kind);
  const NameEntry* find_at(NameScope scope, std::uint64_t address, NameKind kind) const;
  const NameEntry* find_name(std::string_view text) const;
  void clear();

  // Whether adding `distance` (two's complement) to every entry of the scope at or above `from`
  // keeps each of them below all ones without wrapping, and off the places of entries that stay.
  bool shift_fits(NameScope scope, std::uint64_t from, std::uint64_t distance) const;
  // Adds `distance` to the address of every entry of the scope at or above `from`; keeps the
  // index in order afterwards, whatever the sign. Returns how many moved.
  std::size_t shift(NameScope scope, std::uint64_t from, std::uint64_t distance);

  const BalancedIndex& index(NameScope scope) const {
    settle();
    return scope == NameScope::local ? local_ : global_;
  }
  const BalancedIndex& text_index() const {
    settle();
    return text_;
  }
  std::size_t count() const {
    settle();
    return text_.count();
  }

  // The entries of an index in its order, built on demand and kept until the next change.
  const std::vector<NameEntry*>& snapshot(const BalancedIndex& source);
  void discard_snapshots();

 private:
  // Adds the names waiting for their first use, if any.
  void settle() const;
  // The entry at a place, as `look_` tells it while the names wait: nullptr for none; none
  // when all must be read to tell.
  std::optional<NameEntry*> looked_up(NameScope scope, std::uint64_t address, NameKind kind) const;
  BalancedIndex& index_of(NameScope scope) { return scope == NameScope::local ? local_ : global_; }
  IndexNode& new_node(NameEntry& entry);
  // Why add() would refuse the entry, or `added` when it would take it.
  NameResult refusal(NameScope scope, std::uint64_t address, std::string_view text, NameKind kind) const;
  void link(NameEntry& entry);
  // The entries of the pool from `first` on, indexed at once; false, and nothing changed,
  // when the store is not empty or some of them clash.
  bool index_at_once(std::size_t first);
  NameResult link_each(std::size_t first);
  bool unlink(NameEntry* entry);
  NameEntry* entry_at(NameScope scope, std::uint64_t address, NameKind kind) const;
  NameEntry* name_with(std::string_view text) const;

  std::deque<NameEntry> entry_pool_;
  std::deque<IndexNode> node_pool_;
  BalancedIndex global_;
  BalancedIndex local_;
  BalancedIndex text_;
  // Per index (global, local, text): its snapshot and whether it is up to date.
  std::array<std::vector<NameEntry*>, 3> snapshots_;
  std::array<bool, 3> snapshot_valid_{};
  // The reader of the names to add on first use; empty when none wait. Mutable because a first
  // look through a const store adds them: they belonged to it from the start.
  mutable EntryReader waiting_;
  mutable PlaceReader look_;
  // The places looked at while the names waited, and the entries found there; kept until the
  // names are cleared, since the views hold on to the texts they were handed.
  mutable std::map<std::tuple<NameScope, NameKind, std::uint64_t>, NameEntry*> looked_;
  mutable std::deque<NameEntry> looked_entries_;
};

// The names of the open file.
extern NameStore names;

}  // namespace vorn
