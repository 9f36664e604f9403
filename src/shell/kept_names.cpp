#include "shell/kept_names.h"

#include <optional>
#include <string>
#include <vector>

#include "file/file_context.h"
#include "names/name_keeping_hooks.h"
#include "names/name_lookup.h"
#include "names/name_store.h"
#include "shell/kept_views.h"
#include "state/file_fingerprint.h"
#include "state/state_database.h"
#include "ui/messages.h"

namespace vorn {
namespace {

// The content key of the open file; none while no file is open, for a file that is not a
// regular file, or when nothing is kept.
std::optional<FileFingerprint> open_file_key;

KeptName kept_place(NameScope scope, std::uint64_t address, NameKind kind) {
  return KeptName{static_cast<std::uint8_t>(scope), static_cast<std::uint8_t>(kind), address, {}};
}

std::vector<KeptName> entries_of(NameScope scope) {
  std::vector<KeptName> entries;
  names.index(scope).walk([&](const NameEntry& entry) {
    KeptName kept = kept_place(scope, entry.address, entry.kind);
    kept.text = entry.text;
    entries.push_back(std::move(kept));
  });
  return entries;
}

// The store's entries become what is kept for the open file's content.
void keep_every_entry() {
  for (const NameScope scope : {NameScope::global, NameScope::local}) {
    user_state()->keep_scope(*open_file_key, static_cast<std::uint8_t>(scope), entries_of(scope));
  }
}

// Each change goes to the database when one is open; the names stay in memory either way.
template <typename Write>
void write_change(Write write) {
  StateDatabase* database = user_state();
  if (database == nullptr || !open_file_key) return;
  write(*database);
  tell_state_notice();
}

void place_changed(NameScope scope, std::uint64_t address, NameKind kind, const NameEntry* entry) {
  write_change([&](StateDatabase& database) {
    database.keep_place(*open_file_key, kept_place(scope, address, kind), entry != nullptr ? &entry->text : nullptr);
  });
}

void scope_shifted(NameScope scope) {
  write_change([&](StateDatabase& database) {
    database.keep_scope(*open_file_key, static_cast<std::uint8_t>(scope), entries_of(scope));
  });
}

void all_cleared() {
  write_change([](StateDatabase& database) { database.forget_names(*open_file_key); });
}

NameStore::EntryReader kept_names_reader(const FileFingerprint& file) {
  return [file](const NameStore::EntryTaker& take) {
    StateDatabase* kept_in = user_state();
    if (kept_in == nullptr) return;
    kept_in->read_names(file, [&take](const KeptName& kept) {
      take(static_cast<NameScope>(kept.scope), kept.address, kept.text, static_cast<NameKind>(kept.kind));
    });
  };
}

// One place asked of the database while the rest wait. A name at the longest text may be one
// cut short, which a longer text cut the same way would clash with: only the store tells.
NameStore::PlaceReader kept_place_reader(const FileFingerprint& file) {
  return [file](NameScope scope, std::uint64_t address, NameKind kind, std::string& text) {
    StateDatabase* kept_in = user_state();
    if (kept_in == nullptr) return NameStore::PlaceAnswer::unsure;
    switch (kept_in->text_at(file, kept_place(scope, address, kind), text)) {
      case StateDatabase::PlaceLookup::none: return NameStore::PlaceAnswer::none;
      case StateDatabase::PlaceLookup::failed: return NameStore::PlaceAnswer::unsure;
      case StateDatabase::PlaceLookup::found: break;
    }
    const bool maybe_cut = kind == NameKind::name && text.size() >= longest_name_text;
    return maybe_cut ? NameStore::PlaceAnswer::unsure : NameStore::PlaceAnswer::found;
  };
}

}  // namespace

bool tell_state_notice() {
  StateDatabase* database = user_state();
  if (database == nullptr) return false;
  const std::string notice = database->take_notice();
  if (!notice.empty()) show_notice(notice);
  return !notice.empty();
}

// Names shown from a database found damaged are not in the new one: they go, as they would
// had the damage been found before the file was opened.
bool check_state_when_shown() {
  StateDatabase* database = user_state();
  if (database == nullptr) return false;
  if (database->check_once()) clear_names();
  return tell_state_notice();
}

// A file read again with the same content keeps its names as they are. When the content changed
// under names the user made, those names go on with it and are kept for the new content too.
// The names kept for a file are read when first used (a view that shows none opens without
// them); a fault met then is told with the next change written.
void load_kept_names(FileState& state) {
  StateDatabase* database = user_state();
  if (database == nullptr) return;
  const std::optional<FileFingerprint> key = fingerprint_of(file_context.handle, file_context.file_size);
  if (key != open_file_key) {
    const bool carried = open_file_key.has_value() && names.count() > 0;
    open_file_key = key;
    if (key && carried) {
      keep_every_entry();
    } else if (key) {
      restore_kept_view(state, *key);
      names.add_when_used(kept_names_reader(*key), kept_place_reader(*key));
    }
  }
  tell_state_notice();
}

void forget_open_file_key() { open_file_key.reset(); }

const std::optional<FileFingerprint>& open_file_fingerprint() { return open_file_key; }

void install_name_keeping() { name_keeping_hooks = NameKeepingHooks{place_changed, scope_shifted, all_cleared}; }

}  // namespace vorn
