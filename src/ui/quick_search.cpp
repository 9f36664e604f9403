/*
 * Keeps a typed prefix in quick_search_text and moves a list's selection to an item whose text
 * starts with it, compared byte by byte through fold_byte. quick_search_key routes each character
 * key to typing, Backspace, '*' or Tab completion. Each search goes through find_from, which wraps
 * around the items, and each hit goes through select, which lets list_normalize adjust the list.
 */
#include "ui/quick_search.h"

#include <algorithm>

#include "console/error_beep.h"
#include "console/key_codes.h"
#include "matching/case_folding.h"

namespace vorn {
namespace {

// Tab that added nothing beeps twice, then acts as "*".
constexpr int tab_presses_before_next = 2;

std::string_view typed() {
  return {quick_search_text.text.data(), static_cast<std::size_t>(quick_search_text.length)};
}

bool starts_with_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::ranges::equal(prefix, text.substr(0, prefix.size()),
                            [](char a, char b) { return fold_byte(a) == fold_byte(b); });
}

bool item_matches(const QuickSearchItems& items, int index, std::string_view prefix) {
  return starts_with_folded(items.text_of(index, items.context), prefix);
}

// The first item from `from` on (wrapping to the top) that starts with the typed prefix.
int find_from(const QuickSearchItems& items, int from, std::string_view prefix) {
  // Counts steps rather than indexes so each item is tried once; with no items the loop never runs
  // and the modulo never divides by zero.
  for (int step = 0; step < items.count; ++step) {
    const int index = (from + step) % items.count;
    if (item_matches(items, index, prefix)) return index;
  }
  return -1;
}

void select(ListRecord& list, int index) {
  list.selection = index;
  list_normalize(list);
}

void type_character(char c, ListRecord& list, const QuickSearchItems& items) {
  if (items.count == 0 || quick_search_text.length >= static_cast<int>(quick_search_text.text.size())) {
    error_beep();
    return;
  }
  quick_search_text.text[static_cast<std::size_t>(quick_search_text.length++)] = c;
  // Searching from the selection (0 when it is negative) keeps the selected item while it still
  // matches the longer prefix.
  const int found = find_from(items, std::max(list.selection, 0), typed());
  if (found < 0) {
    // The character is taken back, so typing never leaves a prefix that no item matches.
    quick_search_text.text[static_cast<std::size_t>(--quick_search_text.length)] = 0;
    error_beep();
    return;
  }
  select(list, found);
}

void remove_character(ListRecord& list, const QuickSearchItems& items) {
  if (quick_search_text.length > 0) quick_search_text.text[static_cast<std::size_t>(--quick_search_text.length)] = 0;
  if (items.count == 0) return;
  // An emptied prefix selects the first item; a shorter one searches again from the top, not from
  // the selection.
  const int found = quick_search_text.length > 0 ? find_from(items, 0, typed()) : 0;
  if (found >= 0) select(list, found);
}

void next_match(ListRecord& list, const QuickSearchItems& items) {
  if (quick_search_text.length == 0 || items.count == 0) {
    error_beep();
    return;
  }
  const int found = find_from(items, (list.selection + 1) % items.count, typed());
  if (found >= 0) select(list, found);
}

// Whether every item that starts with `shorter` also starts with `longer`.
bool all_share(const QuickSearchItems& items, std::string_view shorter, std::string_view longer) {
  for (int index = 0; index < items.count; ++index) {
    if (item_matches(items, index, shorter) && !item_matches(items, index, longer)) return false;
  }
  return true;
}

void complete(ListRecord& list, const QuickSearchItems& items) {
  if (items.count == 0) {
    error_beep();
    return;
  }
  const std::string_view current = items.text_of(list.selection, items.context);
  bool added = false;
  // Adds characters from the selected item's own text while every item matching the prefix also
  // matches it one character longer. Example: items "alpha" and "alpine", prefix "a", "alpha"
  // selected: "al" and "alp" are added, then "alph" fails for "alpine", leaving "alp". Added
  // characters keep the item's case.
  while (quick_search_text.length < static_cast<int>(quick_search_text.text.size()) &&
         static_cast<std::size_t>(quick_search_text.length) < current.size() && starts_with_folded(current, typed())) {
    const std::string_view longer = current.substr(0, static_cast<std::size_t>(quick_search_text.length) + 1);
    if (!all_share(items, typed(), longer)) break;
    quick_search_text.text[static_cast<std::size_t>(quick_search_text.length++)] = longer.back();
    added = true;
  }
  if (added) {
    quick_search_text.tab_presses = 0;
    return;
  }
  // Only an addition resets the count, so from the third fruitless press in a row on, Tab acts as
  // '*' while a prefix exists.
  if (++quick_search_text.tab_presses > tab_presses_before_next && quick_search_text.length > 0) {
    next_match(list, items);
    return;
  }
  error_beep();
}

}  // namespace

bool quick_search_key(std::uint16_t key, ListRecord& list, const QuickSearchItems& items) {
  // Enter, Esc, 0 and extended keys go back to the caller; every other key is consumed, even one
  // that only beeps.
  if (key::is_extended(key) || key == 0 || key == key::enter || key == key::esc) return false;
  if (key == key::backspace) remove_character(list, items);
  else if (key == key::tab) complete(list, items);
  else if (key == '*') next_match(list, items);
  else type_character(static_cast<char>(key), list, items);
  return true;
}

}  // namespace vorn
