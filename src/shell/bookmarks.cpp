/*
 * Keeps the bookmark sets of each mode in the current file's state: a set holds slots of view
 * positions and a current index, where -1 means no current bookmark. Each change to the slots or
 * to the current index is followed by keep_open_file_bookmarks.
 */
#include "shell/bookmarks.h"

#include <algorithm>

#include "records/file_ring.h"
#include "shell/kept_views.h"
#include "view_services/view_position.h"
#include "ui/messages.h"

namespace vorn {
namespace {

// Modes count from 1, so mode 1 uses set 0.
BookmarkSet& bookmark_set(int mode) { return current_file().bookmarks[static_cast<std::size_t>(mode - 1)]; }

}  // namespace

void store_bookmark(int mode) {
  BookmarkSet& set = bookmark_set(mode);
  // The lowest empty slot is taken; when every slot is full the key beeps and nothing changes.
  const auto empty = std::find_if(set.slots.begin(), set.slots.end(), [](const ViewPosition& slot) { return slot.empty(); });
  if (empty == set.slots.end()) {
    error_beep();
    return;
  }
  *empty = current_view_position(mode);
  set.current = static_cast<std::int32_t>(empty - set.slots.begin());
  keep_open_file_bookmarks();
}

void go_to_bookmark(int mode, int slot) {
  BookmarkSet& set = bookmark_set(mode);
  const int index = slot < 0 ? set.current : slot;
  // An index below 0 covers slot -1 when no bookmark is current.
  if (index < 0 || set.slots[static_cast<std::size_t>(index)].empty()) {
    error_beep();
    return;
  }
  if (set.current != index) {
    set.current = index;
    keep_open_file_bookmarks();
  }
  restore_view_position(set.slots[static_cast<std::size_t>(index)], mode);
}

void delete_current_bookmark(int mode) {
  BookmarkSet& set = bookmark_set(mode);
  if (set.current < 0) return;
  set.slots[static_cast<std::size_t>(set.current)] = ViewPosition{};
  set.current = -1;
  keep_open_file_bookmarks();
}

void clear_bookmarks() {
  current_file().bookmarks = {};
  keep_open_file_bookmarks();
}

}  // namespace vorn
