#include "shell/kept_views.h"

#include <string_view>

#include "file/file_context.h"
#include "records/file_ring.h"
#include "shell/kept_names.h"
#include "state/state_database.h"

namespace vorn {
namespace {

// The ring entry of the open file: the ring may already show another entry as current when
// the open file is closed to switch to it. Null when the entry was removed.
FileState* ring_entry_of_open_file() {
  const std::string_view open_name(file_context.name());
  for (int index = 0; index < file_ring.count; ++index) {
    FileState& entry = file_ring.entries[static_cast<std::size_t>(index)];
    if (entry.name() == open_name) return &entry;
  }
  return nullptr;
}

}  // namespace

void restore_kept_view(FileState& state, const FileFingerprint& file) {
  // A state carried over from the ring (or inherited from the file shown) is newer than
  // anything kept.
  if (!opening_afresh(state)) return;
  StateDatabase* database = user_state();
  if (database == nullptr) return;
  database->view_of(file, state);
  database->bookmarks_of(file, state.bookmarks);
}

void keep_open_file_view() {
  StateDatabase* database = user_state();
  const FileState* entry = ring_entry_of_open_file();
  if (database == nullptr || entry == nullptr || !open_file_fingerprint()) return;
  database->keep_view(*open_file_fingerprint(), *entry);
}

void keep_open_file_bookmarks() {
  StateDatabase* database = user_state();
  if (database == nullptr || !open_file_fingerprint()) return;
  database->keep_bookmarks(*open_file_fingerprint(), current_file().bookmarks);
  tell_state_notice();
}

}  // namespace vorn
