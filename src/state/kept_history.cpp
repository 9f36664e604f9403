// The user's file history and input histories. Each write raises `seen` past every row of its
// table, so that viewers running at once interleave their entries instead of replacing the
// other's whole list; the oldest rows beyond the list's size go.
#include <span>
#include <sqlite3.h>

#include "state/state_database.h"

namespace vorn {
namespace {

// Views the text's bytes without copying, so that an input is stored as a blob, byte for byte,
// whatever its encoding; input_texts reads it back the same way.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Turns the SQLITE_DONE of a last step into SQLITE_OK, the success code the write callbacks
// return; every other code passes through unchanged.
int finished(int result) { return result == SQLITE_DONE ? SQLITE_OK : result; }

}  // namespace

std::vector<KeptHistoryFile> StateDatabase::history_files(int limit) {
  std::vector<KeptHistoryFile> files;
  if (!is_open()) return files;
  // Highest seen first, so LIMIT keeps the `limit` most recently written files, whichever viewer
  // wrote them.
  SqliteStatement select(connection_, "SELECT name, mode, cursor, size, marked FROM history ORDER BY seen DESC LIMIT ?1");
  select.bind(1, std::int64_t{limit});
  read_rows(select, [&](const SqliteStatement& row) {
    files.push_back(KeptHistoryFile{row.text(0), static_cast<std::uint32_t>(row.integer(1)),
                                    static_cast<std::uint64_t>(row.integer(2)), static_cast<std::uint64_t>(row.integer(3)),
                                    row.integer(4) != 0});
  });
  return files;
}

void StateDatabase::keep_history_files(const std::vector<KeptHistoryFile>& files, int limit) {
  write([&] {
    // Each row's seen is one past the table's maximum at the moment of its own insert. Example:
    // with a maximum of 10 and files [a, b], b gets 11 and then a gets 12, so a ends newest.
    SqliteStatement upsert(connection_,
                           "INSERT OR REPLACE INTO history VALUES(?1, (SELECT coalesce(max(seen), 0) + 1 FROM history),"
                           " ?2, ?3, ?4, ?5)");
    // Oldest first, so that the newest ends highest.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
      upsert.bind(1, file->name);
      upsert.bind(2, std::int64_t{file->mode});
      upsert.bind(3, static_cast<std::int64_t>(file->cursor));
      upsert.bind(4, static_cast<std::int64_t>(file->size));
      upsert.bind(5, std::int64_t{file->marked});
      // A failing step returns its code at once, and the trim below is not run.
      if (const int result = upsert.step(); result != SQLITE_DONE) return result;
      // reset lets the same prepared statement run again with the next file's bindings.
      upsert.reset();
    }
    // Keeps the `limit` names with the highest seen across the whole table, including rows other
    // viewers wrote, not only those written just now.
    SqliteStatement trim(connection_,
                         "DELETE FROM history WHERE name NOT IN (SELECT name FROM history ORDER BY seen DESC LIMIT ?1)");
    trim.bind(1, std::int64_t{limit});
    return finished(trim.step());
  });
}

void StateDatabase::keep_history_marks(const std::vector<KeptHistoryFile>& files) {
  write([&] {
    // Only the mark changes and seen stays, so the list's order does not move; a name no longer in
    // the table matches no row and is passed over.
    SqliteStatement update(connection_, "UPDATE history SET marked = ?2 WHERE name = ?1");
    for (const KeptHistoryFile& file : files) {
      update.bind(1, file.name);
      update.bind(2, std::int64_t{file.marked});
      if (const int result = update.step(); result != SQLITE_DONE) return result;
      update.reset();
    }
    return SQLITE_OK;
  });
}

void StateDatabase::forget_history_file(const std::string& name) {
  write([&] {
    SqliteStatement remove(connection_, "DELETE FROM history WHERE name = ?1");
    remove.bind(1, name);
    return finished(remove.step());
  });
}

void StateDatabase::rename_history_file(const std::string& old_name, const std::string& new_name) {
  write([&] {
    // The entry the new name had, if any, gives way: the renamed one takes its place.
    SqliteStatement rename(connection_, "UPDATE OR REPLACE history SET name = ?2 WHERE name = ?1");
    rename.bind(1, old_name);
    rename.bind(2, new_name);
    return finished(rename.step());
  });
}

std::vector<std::string> StateDatabase::input_texts(int history, int limit) {
  std::vector<std::string> texts;
  if (!is_open()) return texts;
  SqliteStatement select(connection_, "SELECT text FROM inputs WHERE history = ?1 ORDER BY seen DESC LIMIT ?2");
  select.bind(1, std::int64_t{history});
  select.bind(2, std::int64_t{limit});
  read_rows(select, [&](const SqliteStatement& row) {
    const std::vector<std::uint8_t> bytes = row.blob(0);
    texts.emplace_back(bytes.begin(), bytes.end());
  });
  return texts;
}

void StateDatabase::keep_input_text(int history, std::string_view text, int limit) {
  write([&] {
    // seen is counted per history, so each input history keeps its own order; entering the same
    // text again gives it a new seen and moves it to the top.
    SqliteStatement upsert(connection_,
                           "INSERT OR REPLACE INTO inputs VALUES(?1, ?2,"
                           " (SELECT coalesce(max(seen), 0) + 1 FROM inputs WHERE history = ?1))");
    upsert.bind(1, std::int64_t{history});
    upsert.bind(2, bytes_of(text));
    if (const int result = upsert.step(); result != SQLITE_DONE) return result;
    // Trims only this history, keeping its `limit` newest texts.
    SqliteStatement trim(connection_,
                         "DELETE FROM inputs WHERE history = ?1 AND text NOT IN"
                         " (SELECT text FROM inputs WHERE history = ?1 ORDER BY seen DESC LIMIT ?2)");
    trim.bind(1, std::int64_t{history});
    trim.bind(2, std::int64_t{limit});
    return finished(trim.step());
  });
}

}  // namespace vorn
