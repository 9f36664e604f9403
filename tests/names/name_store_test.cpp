/*
 * Tests NameStore, which holds names and comments keyed by scope, address and kind, with one
 * balanced index per scope and one text index over every entry. Each test builds a fresh store and
 * changes it through add, add_many, add_when_used, the delete calls and shift. It then checks the
 * results against fixed expectations or a plain model, and calls expect_sound to check each
 * index's shape and count. Loading at once or on first use is compared with adding one by one, so
 * the same refusals hold on every path: a taken place, a taken name text, the all-ones address.
 */
#include "names/name_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace vorn {
namespace {

// Short names for the enum values keep each row of the case tables below on one line.
constexpr auto global = NameScope::global;
constexpr auto local = NameScope::local;
constexpr auto name = NameKind::name;
constexpr auto comment = NameKind::comment;

// check.nodes and the index's own count() must both equal expected_count, so a stored count that
// drifts away from the nodes fails as well as a lost or extra node.
void expect_sound(const BalancedIndex& index, std::size_t expected_count) {
  const IndexCheck check = index.check();
  EXPECT_TRUE(check.balanced);
  EXPECT_TRUE(check.ordered);
  EXPECT_TRUE(check.heights);
  EXPECT_EQ(check.nodes, expected_count);
  EXPECT_EQ(index.count(), expected_count);
}

// Random adds and deletes against a plain map of what should be there: after every step each
// index is balanced, in order and counted right, and every entry is found where it belongs.
TEST(NameStore, IndexesStayBalancedOrderedAndCountedThroughRandomChanges) {
  NameStore store;
  // Keyed by the same triple that find_at takes; the value is the text the store should hold
  // there.
  std::map<std::tuple<NameScope, std::uint64_t, NameKind>, std::string> model;
  std::mt19937 random(12345);
  for (int step = 0; step < 4000; ++step) {
    // Half the steps pick the local scope; one in three picks a comment.
    const NameScope scope = random() % 2 != 0 ? local : global;
    const NameKind kind = random() % 3 == 0 ? comment : name;
    // Only 300 addresses, so adds often hit a taken place and deletes often find something.
    const std::uint64_t address = random() % 300;
    const auto key = std::make_tuple(scope, address, kind);
    // About one step in three deletes; the rest add.
    if (random() % 3 == 0) {
      const bool deleted = store.delete_at(scope, address, kind);
      // delete_at must report true exactly when the model held the key, including repeated deletes
      // of a place already emptied.
      EXPECT_EQ(deleted, model.erase(key) == 1);
    } else {
      // The "c" and "n" prefixes keep comment and name texts apart. With 500 texts against 300
      // addresses, text clashes among names are common.
      const std::string text = (kind == comment ? "c" : "n") + std::to_string(random() % 500);
      bool text_used = false;
      // Only a name blocks a name: comments never clash by text. An exact compare is enough here
      // because generated texts carry no case variants.
      for (const auto& [k, used] : model) text_used |= kind == name && std::get<2>(k) == name && used == text;
      // A taken place wins over a taken text: if both hold, add must answer address_taken.
      const NameResult expected = model.count(key) == 1 ? NameResult::address_taken
                                  : text_used           ? NameResult::text_taken
                                                        : NameResult::added;
      EXPECT_EQ(store.add(scope, address, text, kind), expected);
      // Refused adds leave the model as it was, just as they must leave the store.
      if (expected == NameResult::added) model[key] = text;
    }
    // Every 97th step, starting at step 0, so the full-index checks run about 42 times and not
    // after every change.
    if (step % 97 == 0) {
      std::size_t globals = 0;
      for (const auto& [k, text] : model) globals += std::get<0>(k) == global ? 1 : 0;
      // The global index must hold exactly the model's global entries, the local index the rest,
      // and the text index all of them.
      expect_sound(store.index(global), globals);
      expect_sound(store.index(local), model.size() - globals);
      expect_sound(store.text_index(), model.size());
    }
  }
  // After the run, every kept entry must be found at its own place with its own text. For a name,
  // find_name must return that same entry pointer.
  for (const auto& [key, text] : model) {
    const NameEntry* entry = store.find_at(std::get<0>(key), std::get<1>(key), std::get<2>(key));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text, text);
    if (std::get<2>(key) == name) {
      EXPECT_EQ(store.find_name(text), entry);
    }
  }
}

// Sorted runs are the worst input for an unbalanced tree, and the heights check in expect_sound
// catches a degenerate one. Globals go in at 0..4999 ascending and locals at 10000 down to 5001.
// Deleting the even globals 0..4998 removes 2500 of them. The "a" and "b" prefixes keep all 10000
// texts distinct, so 7500 remain in the text index.
TEST(NameStore, AscendingAndDescendingRunsStayLogarithmic) {
  NameStore store;
  for (std::uint64_t i = 0; i < 5000; ++i) store.add(global, i, "a" + std::to_string(i), name);
  for (std::uint64_t i = 0; i < 5000; ++i) store.add(local, 10000 - i, "b" + std::to_string(i), name);
  for (std::uint64_t i = 0; i < 5000; i += 2) store.delete_at(global, i, name);
  expect_sound(store.index(global), 2500);
  expect_sound(store.index(local), 5000);
  expect_sound(store.text_index(), 7500);
}

// One add call with its expected result; what names the case in a failure message.
struct AddCase {
  const char* what;
  NameScope scope;
  std::uint64_t address;
  std::string text;
  NameKind kind;
  NameResult expected;
};

// Over a store holding the global name "Start" at 0x100 and the comment "entry" there.
TEST(NameStore, AddRefusesWhatTheIndexesCannotHold) {
  // Bytes above 0x7F, which the text compare leaves as they are.
  const std::string cyrillic_upper = "\xC0\xC1";  // compared as they are, never folded
  const std::string cyrillic_lower = "\xE0\xE1";
  // All cases run in order against one store, so each added entry stays for the cases after it.
  // The all-ones address is refused as address_taken.
  const AddCase cases[] = {
      {"same text but for case, other scope", local, 0x200, "START", name, NameResult::text_taken},
      {"same text but for case, same scope", global, 0x300, "start", name, NameResult::text_taken},
      {"second name at an address", global, 0x100, "Other", name, NameResult::address_taken},
      {"second comment at an address", global, 0x100, "note", comment, NameResult::address_taken},
      {"same address, other scope", local, 0x100, "Other", name, NameResult::added},
      {"comment text may repeat", global, 0x300, "entry", comment, NameResult::added},
      {"comment may equal a name", local, 0x400, "Start", comment, NameResult::added},
      {"all-ones address", global, ~std::uint64_t{0}, "Last", name, NameResult::address_taken},
      {"Cyrillic upper case", global, 0x500, cyrillic_upper, name, NameResult::added},
      {"Cyrillic lower case is another name", global, 0x600, cyrillic_lower, name, NameResult::added},
  };
  NameStore store;
  ASSERT_EQ(store.add(global, 0x100, "Start", name), NameResult::added);
  ASSERT_EQ(store.add(global, 0x100, "entry", comment), NameResult::added);
  // Five cases are added: other scope, the repeated comment, the comment equal to a name, and the
  // two high-byte names.
  for (const AddCase& c : cases) EXPECT_EQ(store.add(c.scope, c.address, c.text, c.kind), c.expected) << c.what;
  // The refused second name at 0x100 must leave the first one untouched.
  EXPECT_EQ(store.find_at(global, 0x100, name)->text, "Start");
  // The two entries added first plus the five accepted cases.
  expect_sound(store.text_index(), 7);
}

// Expected order "a;64 B32 b;16 b;48 ". The comment "a" at 0x40 comes first because folded "a"
// sorts before "b". The name "B" precedes the equal "b" comments because names come before
// comments. The two "b" comments follow in address order, 0x10 then 0x30.
TEST(NameStore, TextIndexPutsNamesBeforeCommentsAndEqualCommentsByAddress) {
  NameStore store;
  store.add(global, 0x30, "b", comment);
  store.add(global, 0x10, "b", comment);
  store.add(local, 0x20, "B", name);
  store.add(global, 0x40, "a", comment);
  std::string order;
  for (const NameEntry* entry : store.snapshot(store.text_index())) {
    order += entry->text + (entry->is_comment() ? ";" : "") + std::to_string(entry->address) + " ";
  }
  EXPECT_EQ(order, "a;64 B32 b;16 b;48 ");
}

// The 300-character text is stored cut to longest_name_text. The 280 'X's are cut to the same
// length and fold equal to it, so they clash as text_taken.
TEST(NameStore, LongTextsAreCutToTheLongestAllowed) {
  NameStore store;
  const std::string long_text(300, 'x');
  ASSERT_EQ(store.add(global, 1, long_text, name), NameResult::added);
  EXPECT_EQ(store.find_at(global, 1, name)->text.size(), longest_name_text);
  EXPECT_EQ(store.add(global, 2, std::string(280, 'X'), name), NameResult::text_taken);
}

// delete_comment needs the comment's own scope, address and exact text, so a wrong text or scope
// deletes nothing. delete_name folds case, so "LOOP" removes "Loop" and a second try finds
// nothing. Afterwards the text "loop" is free again, even in the other scope.
TEST(NameStore, DeletesFindTheirEntryOnlyByItsOwnKey) {
  NameStore store;
  store.add(global, 0x10, "Loop", name);
  store.add(global, 0x10, "counts down", comment);
  EXPECT_FALSE(store.delete_comment(global, 0x10, "counts up"));
  EXPECT_FALSE(store.delete_comment(local, 0x10, "counts down"));
  EXPECT_TRUE(store.delete_comment(global, 0x10, "counts down"));
  EXPECT_TRUE(store.delete_name("LOOP"));
  EXPECT_FALSE(store.delete_name("Loop"));
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(store.add(local, 0x10, "loop", name), NameResult::added);
}

// Each snapshot is taken afresh, so it reflects adds, a shift (address 1 becomes 0x11), and clear.
// After clear, find_name no longer finds the old text.
TEST(NameStore, SnapshotsFollowEveryChange) {
  NameStore store;
  store.add(global, 2, "two", name);
  EXPECT_EQ(store.snapshot(store.index(global)).size(), 1u);
  store.add(global, 1, "one", name);
  ASSERT_EQ(store.snapshot(store.index(global)).size(), 2u);
  EXPECT_EQ(store.snapshot(store.index(global))[0]->text, "one");
  store.shift(global, 0, 0x10);
  EXPECT_EQ(store.snapshot(store.index(global))[0]->address, 0x11u);
  store.clear();
  EXPECT_TRUE(store.snapshot(store.text_index()).empty());
  EXPECT_EQ(store.find_name("one"), nullptr);
}

// Byte-wise with only ASCII letters folded, whatever the length of the common prefix.
TEST(NameStore, TextsCompareWithOnlyAsciiLettersFolded) {
  const struct {
    std::string left;
    std::string right;
    int sign;
  } cases[] = {
      {"name_0123456789X", "NAME_0123456789x", 0},
      {"ABCDEFGHz", "abcdefgha", 1},        // equal but for case over the first eight bytes
      {"xxxxxxxxA", "xxxxxxxx_", 1},        // 'A' folds to 'a', above '_'
      {"abcdefgh\xE0", "abcdefghz", 1},     // bytes above 0x7F are above ASCII
      {"abcdefgh\xC0", "abcdefgh\xE0", -1},  // and never folded
      {"abcdefgh", "abcdefghi", -1},
      {"sub_401000", "sub_4010", 1},
      {"", "", 0},
      {"a", "B", -1},
  };
  // compare_name_texts only promises a sign, so both results are reduced to -1, 0 or 1. The
  // swapped call must give the opposite sign. A text after its own prefix sorts higher, as
  // "abcdefghi" and "sub_401000" show.
  for (const auto& c : cases) {
    const int order = compare_name_texts(c.left, c.right);
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.left << " / " << c.right;
    const int reverse = compare_name_texts(c.right, c.left);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.right << " / " << c.left;
  }
}

// The arguments of one add call, kept for replaying a batch either one by one or through add_many.
struct BatchEntry {
  NameScope scope;
  std::uint64_t address;
  std::string text;
  NameKind kind;
};

// A named list of entries; what labels failures.
struct Batch {
  const char* what;
  std::vector<BatchEntry> entries;
};

// Every index of the store in order, with each entry's scope, kind, place and text.
std::string contents_of(const NameStore& store) {
  std::string dump;
  // The dump walks the two scope indexes and the text index. ";" marks a comment, ":" a name, and
  // "| " ends each index. An entry held in the wrong index, missing from one, or out of order
  // changes the string.
  for (const BalancedIndex* index : {&store.index(global), &store.index(local), &store.text_index()}) {
    index->walk([&dump](const NameEntry& entry) {
      dump += std::to_string(static_cast<int>(entry.scope)) + (entry.is_comment() ? ";" : ":") +
              std::to_string(entry.address) + "=" + entry.text + " ";
    });
    dump += "| ";
  }
  return dump;
}

// add_many hands the callback a taker; every entry is passed through it in vector order, the same
// order add would see them.
void add_at_once(NameStore& store, const std::vector<BatchEntry>& entries) {
  store.add_many([&entries](const NameStore::EntryTaker& take) {
    for (const BatchEntry& e : entries) take(e.scope, e.address, e.text, e.kind);
  });
}

// Prefixes differ only in case, so equal numbers clash as names despite the case. texts sets how
// often numbers repeat: one million makes clashes rare, 800 makes them frequent among 3000
// entries. Addresses fall in 0..4999 and one entry in four is a comment.
std::vector<BatchEntry> random_batch(std::uint32_t seed, int size, int texts) {
  std::mt19937 random(seed);
  std::vector<BatchEntry> entries;
  for (int i = 0; i < size; ++i) {
    const std::string text = (random() % 2 != 0 ? "Name_" : "name_") + std::to_string(random() % texts);
    entries.push_back({random() % 2 != 0 ? local : global, random() % 5000, text, random() % 4 == 0 ? comment : name});
  }
  return entries;
}

// Adding a batch at once leaves the store exactly as adding its entries one by one in the same
// order does: what add() refuses (a place taken, a name's text taken, the all-ones address) is
// left out, the first of two clashing entries kept; into an empty store and into one holding
// names already.
TEST(NameStore, AddingManyAtOnceKeepsWhatAddingEachKeeps) {
  const std::string long_text(300, 'x');
  // Fixed batches cover each refusal: folded text, a repeated place, the all-ones address, texts
  // equal after cutting, and high bytes left unfolded. Two random batches add volume with and
  // without clashes.
  const Batch batches[] = {
      {"clean, both scopes and kinds, out of order",
       {{local, 0x30, "gamma", name}, {global, 0x20, "Beta", name}, {global, 0x20, "two", comment},
        {global, 0x10, "alpha", name}, {local, 0x10, "beta notes", comment}, {local, 0x5, "Delta", name}}},
      {"a name's text again but for case",
       {{global, 0x10, "Loop", name}, {local, 0x8, "LOOP", name}, {global, 0x4, "loop", comment}}},
      {"one place twice", {{global, 0x10, "first", name}, {global, 0x10, "second", name}}},
      {"the all-ones address", {{global, ~std::uint64_t{0}, "last", name}, {global, 0, "zero", name}}},
      {"texts cut to the longest clash",
       {{global, 1, long_text, name}, {global, 2, std::string(280, 'X'), name}}},
      {"Cyrillic letters are not folded", {{global, 1, "\xC0\xC1", name}, {global, 2, "\xE0\xE1", name}}},
      {"many, no clash", random_batch(7, 3000, 1000000)},
      {"many, clashing", random_batch(8, 3000, 800)},
  };
  for (const Batch& batch : batches) {
    // Each batch runs twice: into an empty store, and over a global name "alpha" at 0x20 already
    // present, so batch entries can clash with what the store held before.
    for (const bool holding : {false, true}) {
      NameStore each;
      NameStore at_once;
      if (holding) {
        for (NameStore* store : {&each, &at_once}) store->add(global, 0x20, "alpha", name);
      }
      for (const BatchEntry& e : batch.entries) each.add(e.scope, e.address, e.text, e.kind);
      add_at_once(at_once, batch.entries);
      // The dumps must match character for character: the same entries kept, in the same order, in
      // every index.
      EXPECT_EQ(contents_of(at_once), contents_of(each)) << batch.what << (holding ? ", over a name" : "");
      // Counts come from the store filled one by one, which is the reference.
      expect_sound(at_once.index(global), each.index(global).count());
      expect_sound(at_once.index(local), each.index(local).count());
      expect_sound(at_once.text_index(), each.count());
    }
  }
}

// Names added at once are found, deleted, shifted and added to like any others.
TEST(NameStore, NamesAddedAtOnceTakePartInEveryChange) {
  NameStore store;
  add_at_once(store, random_batch(9, 2000, 1000000));
  const std::size_t loaded = store.count();
  // The entry in the middle of the text index, chosen so the pick does not depend on which random
  // entries exist.
  const NameEntry* some = store.snapshot(store.text_index())[loaded / 2];
  const NameScope scope = some->scope;
  const std::uint64_t address = some->address;
  const NameKind kind = some->kind;
  EXPECT_EQ(store.find_at(scope, address, kind), some);
  // An entry loaded by add_many blocks its place just as an added one does.
  EXPECT_EQ(store.add(scope, address, "again", kind), NameResult::address_taken);
  EXPECT_TRUE(store.delete_at(scope, address, kind));
  EXPECT_EQ(store.add(scope, address, "again", kind), NameResult::added);
  // Every global moves up by 0x10000. Addresses stay below 5000 before the move, so nothing nears
  // the top of the range and the count stays the same.
  store.shift(global, 0, 0x10000);
  EXPECT_EQ(store.count(), loaded);
  expect_sound(store.text_index(), loaded);
  // How many globals the random batch holds is not known ahead, so the snapshot size serves as the
  // expected count.
  expect_sound(store.index(global), store.snapshot(store.index(global)).size());
}

// Names waiting for their first use are read by whatever first looks at or changes the store,
// once, and then take part like any others; clear() drops them unread.
TEST(NameStore, NamesAddedWhenUsedAreReadOnTheirFirstUseOnly) {
  // "START" at 0x20 clashes with "start" by folded text, so 3 of the 4 entries load. The "add" use
  // below expecting text_taken therefore shows the waiting names were read first.
  const std::vector<BatchEntry> kept = {{global, 0x10, "start", name}, {global, 0x10, "entry", comment},
                                        {local, 0x400010, "main", name}, {global, 0x20, "START", name}};
  // Each use with the entry count it leaves. Deleting the comment leaves 2. The "add many" entry
  // at 0x10 finds the place taken and changes nothing. The shift moves the 2 global entries at
  // 0x10.
  const struct {
    const char* what;
    std::function<void(NameStore&)> use;
    std::size_t count_after;
  } uses[] = {
      {"count", [](NameStore& store) { store.count(); }, 3},
      {"find at", [](NameStore& store) { EXPECT_NE(store.find_at(global, 0x10, name), nullptr); }, 3},
      {"find by text", [](NameStore& store) { EXPECT_NE(store.find_name("MAIN"), nullptr); }, 3},
      {"an index", [](NameStore& store) { EXPECT_EQ(store.index(local).count(), 1u); }, 3},
      {"the text index", [](NameStore& store) { EXPECT_EQ(store.snapshot(store.text_index()).size(), 3u); }, 3},
      {"add", [](NameStore& store) { EXPECT_EQ(store.add(global, 0x30, "Start", name), NameResult::text_taken); }, 3},
      {"add many", [](NameStore& store) { store.add_many([](const NameStore::EntryTaker& take) { take(global, 0x10, "x", name); }); }, 3},
      {"delete", [](NameStore& store) { EXPECT_TRUE(store.delete_at(global, 0x10, comment)); }, 2},
      {"shift", [](NameStore& store) { EXPECT_EQ(store.shift(global, 0, 0x100), 2u); }, 3},
  };
  // A fresh store for each use, so every use is the first one.
  for (const auto& use : uses) {
    NameStore store;
    int reads = 0;
    store.add_when_used([&](const NameStore::EntryTaker& take) {
      ++reads;
      for (const BatchEntry& e : kept) take(e.scope, e.address, e.text, e.kind);
    });
    // Registering the reader reads nothing yet.
    EXPECT_EQ(reads, 0) << use.what;
    use.use(store);
    EXPECT_EQ(reads, 1) << use.what;
    EXPECT_EQ(store.count(), use.count_after) << use.what;
    // Later calls such as count() must not read a second time.
    EXPECT_EQ(reads, 1) << use.what;
    expect_sound(store.text_index(), use.count_after);
  }
  NameStore store;
  int reads = 0;
  // The reader here takes nothing; clear() must drop it without calling it.
  store.add_when_used([&reads](const NameStore::EntryTaker&) { ++reads; });
  store.clear();
  EXPECT_EQ(store.count(), 0u);
  EXPECT_EQ(reads, 0);
}

// While the names wait, a look at one place asks the place reader and keeps its answer; only
// a change, a look the reader cannot answer, or too many places read them all. What was handed
// out stays valid after.
TEST(NameStore, PlacesLookedAtWhileTheNamesWaitAreAskedOneByOne) {
  const std::vector<BatchEntry> kept = {{global, 0x10, "start", name}, {global, 0x10, "entry", comment},
                                        {local, 0x400010, "main", name}};
  struct Counts {
    int reads = 0;
    int looks = 0;
  };
  // Registers both the full reader and a place reader. The place reader answers unsure for 0x999,
  // found with the text for a kept entry, and none otherwise. Both count their calls.
  const auto waiting = [&kept](NameStore& store, Counts& counts) {
    store.add_when_used(
        [&kept, &counts](const NameStore::EntryTaker& take) {
          ++counts.reads;
          for (const BatchEntry& e : kept) take(e.scope, e.address, e.text, e.kind);
        },
        [&kept, &counts](NameScope scope, std::uint64_t address, NameKind kind, std::string& text) {
          ++counts.looks;
          if (address == 0x999) return NameStore::PlaceAnswer::unsure;
          for (const BatchEntry& e : kept) {
            if (e.scope == scope && e.address == address && e.kind == kind) {
              text = e.text;
              return NameStore::PlaceAnswer::found;
            }
          }
          return NameStore::PlaceAnswer::none;
        });
  };
  {
    NameStore store;
    Counts counts;
    waiting(store, counts);
    // Answered by the place reader alone; no full read happens.
    const NameEntry* start = store.find_at(global, 0x10, name);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text, "start");
    // The same pointer comes back, because the first answer is kept rather than asked again.
    EXPECT_EQ(store.find_at(global, 0x10, name), start);
    // A none answer is kept as well, and yields nullptr.
    EXPECT_EQ(store.find_at(local, 0x400010, comment), nullptr);
    EXPECT_EQ(store.find_at(global, ~std::uint64_t{0}, name), nullptr);
    // Looks so far: global 0x10 name, then local 0x400010 comment; the all-ones place is refused
    // without a look.
    EXPECT_EQ(counts.looks, 2) << "each place asked once, the all-ones address never";
    EXPECT_EQ(counts.reads, 0);
    // The look at 0x999 is the third one; its unsure answer triggers the full read.
    EXPECT_EQ(store.find_at(global, 0x999, name), nullptr) << "unsure: all read";
    EXPECT_EQ(counts.reads, 1);
    // Answered from the read entries, so looks stays at 3.
    EXPECT_EQ(store.find_at(local, 0x400010, name)->text, "main");
    EXPECT_EQ(counts.looks, 3);
    EXPECT_EQ(start->text, "start") << "still valid after the read";
    expect_sound(store.text_index(), 3);
  }
  // Each change after one look must read everything first, then apply. "add" expects text_taken,
  // which needs the whole store to decide.
  const struct {
    const char* what;
    std::function<void(NameStore&)> change;
    std::size_t count_after;
  } changes[] = {
      {"delete", [](NameStore& store) { EXPECT_TRUE(store.delete_at(global, 0x10, comment)); }, 2},
      {"delete a comment", [](NameStore& store) { EXPECT_TRUE(store.delete_comment(global, 0x10, "entry")); }, 2},
      {"add", [](NameStore& store) { EXPECT_EQ(store.add(global, 0x30, "Start", name), NameResult::text_taken); }, 3},
      {"shift", [](NameStore& store) { EXPECT_TRUE(store.shift_fits(global, 0, 0x100)); }, 3},
  };
  for (const auto& c : changes) {
    NameStore store;
    Counts counts;
    waiting(store, counts);
    // One look first, so the change meets a store that holds a kept answer but has not been read.
    EXPECT_NE(store.find_at(global, 0x10, comment), nullptr) << c.what;
    c.change(store);
    EXPECT_EQ(counts.reads, 1) << c.what;
    EXPECT_EQ(store.count(), c.count_after) << c.what;
    expect_sound(store.text_index(), c.count_after);
    // Of the kept entries only "main" is local, so the global index holds one fewer than the
    // total.
    expect_sound(store.index(global), c.count_after - 1);
  }
  // Places looked at are capped at places_looked_at_most.
  NameStore store;
  Counts counts;
  waiting(store, counts);
  ASSERT_NE(store.find_at(global, 0x10, name), nullptr);
  // The look at 0x10 above plus these places_looked_at_most - 1 new ones reach the cap exactly
  // without a read.
  for (std::uint64_t address = 1; address < NameStore::places_looked_at_most; ++address) {
    store.find_at(global, 0x10000 + address, name);
  }
  EXPECT_EQ(counts.reads, 0);
  // A place already known is answered from what was kept, so it does not count toward the cap.
  EXPECT_EQ(store.find_at(global, 0x10, name)->text, "start") << "a place known already";
  EXPECT_EQ(counts.reads, 0);
  // The place 0x20 is one new place over the cap, so everything is read. It holds no entry, so the
  // result is nullptr.
  EXPECT_EQ(store.find_at(global, 0x20, name), nullptr);
  EXPECT_EQ(counts.reads, 1) << "one place too many: all read";
  store.clear();
  EXPECT_EQ(store.count(), 0u);
}

// One shift of the globals from address from by distance. fits is what shift_fits must answer,
// moved is the count shift must return, and globals_after is the expected order.
struct ShiftCase {
  const char* what;
  std::uint64_t from;
  std::int64_t distance;
  bool fits;
  std::size_t moved;
  const char* globals_after;  // the global index in order: text@address
};

// Globals a@0x10, b@0x20, c@0x30 and a local l@0x20 that never moves.
TEST(NameStore, ShiftMovesTheEntriesFromTheChosenOneAndKeepsTheOrder) {
  // "onto" moves c to 0x10, where a stays. "below zero" would take a under 0. "up to all ones"
  // would put c on the all-ones address, which is refused. "past 2^64" would move c beyond the top
  // (0x30 plus the distance gives all ones plus 8). Refused moves leave every address unchanged.
  // Nothing at or above 0x31 moves nothing but still fits.
  const ShiftCase cases[] = {
      {"up from the middle", 0x20, 0x100, true, 2, "a@10 b@120 c@130 "},
      {"down, still above the rest", 0x20, -0x8, true, 2, "a@10 b@18 c@28 "},
      {"down past an entry that stays", 0x30, -0x28, true, 1, "c@8 a@10 b@20 "},
      {"down onto an entry that stays", 0x30, -0x20, false, 0, "a@10 b@20 c@30 "},
      {"down below zero", 0x10, -0x11, false, 0, "a@10 b@20 c@30 "},
      {"all down to zero", 0x10, -0x10, true, 3, "a@0 b@10 c@20 "},
      {"up to all ones", 0x30, static_cast<std::int64_t>(~std::uint64_t{0} - 0x30), false, 0, "a@10 b@20 c@30 "},
      {"up past 2^64", 0x20, static_cast<std::int64_t>(~std::uint64_t{0} - 0x28), false, 0, "a@10 b@20 c@30 "},
      {"nothing at or above", 0x31, 0x5, true, 0, "a@10 b@20 c@30 "},
  };
  for (const ShiftCase& c : cases) {
    NameStore store;
    store.add(global, 0x10, "a", name);
    store.add(global, 0x20, "b", name);
    store.add(global, 0x30, "c", name);
    store.add(local, 0x20, "l", name);
    // The signed distance is passed as its 64-bit two's-complement value, so a move down is a
    // large unsigned number, e.g. -0x8 becomes all ones minus 7.
    const auto distance = static_cast<std::uint64_t>(c.distance);
    EXPECT_EQ(store.shift_fits(global, c.from, distance), c.fits) << c.what;
    // shift is called only when it fits; otherwise the order must show that shift_fits changed
    // nothing.
    if (c.fits) {
      EXPECT_EQ(store.shift(global, c.from, distance), c.moved) << c.what;
    }
    std::string order;
    char address[32];
    for (const NameEntry* entry : store.snapshot(store.index(global))) {
      // Addresses printed in upper-case hex without a prefix, to match the strings in the table.
      std::snprintf(address, sizeof address, "%llX", static_cast<unsigned long long>(entry->address));
      order += entry->text + "@" + address + " ";
    }
    EXPECT_EQ(order, c.globals_after) << c.what;
    // The local entry at 0x20 stays put whichever global moves or is refused.
    EXPECT_EQ(store.find_at(local, 0x20, name)->text, "l") << c.what;
    expect_sound(store.index(global), 3);
    expect_sound(store.text_index(), 4);
  }
}

}  // namespace
}  // namespace vorn
