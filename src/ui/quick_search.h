// The quick search of lists that show names (the names menu, the file browser): typing
// selects the first item that starts with the typed prefix, compared through the program's
// case-folding table. The prefix (up to 32 characters) is shown in the list's bottom frame and
// cleared whenever the selection moves by a navigation key (see list_navigate).
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/list_window.h"

namespace vorn {

// The items searched: `text_of` gives item `index`'s text as CP866 bytes.
struct QuickSearchItems {
  int count = 0;
  std::string_view (*text_of)(int index, void* context) = nullptr;
  void* context = nullptr;
};

// Handles `key` when it is a quick-search key (a character: a letter to type, Backspace, "*"
// for the next match, Tab to complete): the selection of `list` moves to the item found, or
// the key beeps. Returns false for keys that are not the quick search's (extended keys).
bool quick_search_key(std::uint16_t key, ListRecord& list, const QuickSearchItems& items);

}  // namespace vorn
