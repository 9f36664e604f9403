#include "shell/kept_history.h"

#include <string>
#include <string_view>
#include <vector>

#include "browser/history_keeping_hooks.h"
#include "records/file_ring.h"
#include "shell/kept_names.h"
#include "state/state_database.h"
#include "ui/input_history.h"
#include "ui/input_history_hooks.h"

namespace vorn {
namespace {

int capacity_of(int history) { return history_shapes[static_cast<std::size_t>(history)].capacity; }

bool in_ring(std::string_view name) {
  for (int index = 0; index < file_ring.count; ++index) {
    if (file_ring.entries[static_cast<std::size_t>(index)].name() == name) return true;
  }
  return false;
}

// A file of an earlier run at the tail of the ring: it gets the view defaults (and what is
// kept for its content) when it is first opened, as any new file does.
void join_ring(const KeptHistoryFile& file) {
  if (file_ring.count >= file_ring_capacity || in_ring(file.name)) return;
  FileState entry;
  if (!entry.set_name(file.name)) return;
  entry.mode = file.mode >= 1 && file.mode <= 3 ? file.mode : 1;
  entry.cursor_offset = file.cursor;
  entry.file_size = file.size;
  entry.marked = file.marked ? 1 : 0;
  entry.earlier_run = 1;
  file_ring.entries[static_cast<std::size_t>(file_ring.count++)] = entry;
}

// Each change goes to the database at once when one is open.
template <typename Write>
void write_change(Write write) {
  StateDatabase* database = user_state();
  if (database == nullptr) return;
  write(*database);
  tell_state_notice();
}

void input_entered(int history, std::string_view text) {
  write_change([&](StateDatabase& database) { database.keep_input_text(history, text, capacity_of(history)); });
}

void file_removed(std::string_view name) {
  write_change([&](StateDatabase& database) { database.forget_history_file(std::string(name)); });
}

void file_renamed(std::string_view old_name, std::string_view new_name) {
  write_change([&](StateDatabase& database) {
    database.rename_history_file(std::string(old_name), std::string(new_name));
  });
}

}  // namespace

void load_kept_input_histories() {
  StateDatabase* database = user_state();
  if (database == nullptr) return;
  for (int history = 0; history < history_count; ++history) {
    std::vector<std::string>& entries = input_histories[static_cast<std::size_t>(history)].entries;
    const std::vector<std::string> texts = database->input_texts(history, capacity_of(history));
    for (std::size_t index = 0; index < texts.size() && index < entries.size(); ++index) entries[index] = texts[index];
  }
}

void join_kept_history_files() {
  StateDatabase* database = user_state();
  if (database == nullptr) return;
  for (const KeptHistoryFile& file : database->history_files(file_ring_capacity)) join_ring(file);
}

// The files opened in this run become the newest of the kept history; of the files of earlier
// runs only the marks are written, so that they keep their places behind the files that other
// viewers running at once have opened since.
void keep_ring_history() {
  StateDatabase* database = user_state();
  if (database == nullptr) return;
  std::vector<KeptHistoryFile> opened;
  std::vector<KeptHistoryFile> earlier;
  for (int index = 0; index < file_ring.count; ++index) {
    const FileState& entry = file_ring.entries[static_cast<std::size_t>(index)];
    (entry.earlier_run != 0 ? earlier : opened)
        .push_back(KeptHistoryFile{std::string(entry.name()), entry.mode, entry.cursor_offset, entry.file_size,
                                   entry.marked != 0});
  }
  if (!opened.empty()) database->keep_history_files(opened, file_ring_capacity);
  if (!earlier.empty()) database->keep_history_marks(earlier);
  tell_state_notice();
}

void install_history_keeping() {
  history_entry_added = input_entered;
  history_file_removed = file_removed;
  history_file_renamed = file_renamed;
}


}  // namespace vorn
