// The user's database of work kept across runs: one SQLite file per user, at
// $XDG_DATA_HOME/vorn/vorn.sqlite3 (~/.local/share/vorn/ without it), made on first use with
// mode 0600 in a 0700 folder, in WAL mode with a busy timeout so that viewers running at once
// each keep their changes. Each change is one transaction. Any fault (locked past the timeout,
// read-only, disk full, a newer schema, a damaged file) closes the database: the program goes on
// without it and the fault is told once. A damaged file is renamed aside, never deleted, and a
// new one made.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/file_state.h"
#include "state/file_fingerprint.h"
#include "state/sqlite_handles.h"

namespace vorn {

inline constexpr int state_schema_version = 5;
inline constexpr int state_busy_timeout_ms = 2000;

// A name or comment as kept: scope 0 global (a file offset) or 1 local (an image address),
// kind 0 name or 1 comment.
struct KeptName {
  std::uint8_t scope = 0;
  std::uint8_t kind = 0;
  std::uint64_t address = 0;
  std::string text;
  bool operator==(const KeptName&) const = default;
};

// A file of the user's file history: its full name, mode, cursor offset, size and mark.
struct KeptHistoryFile {
  std::string name;
  std::uint32_t mode = 1;
  std::uint64_t cursor = 0;
  std::uint64_t size = 0;
  bool marked = false;
  bool operator==(const KeptHistoryFile&) const = default;
};

// The database file from the environment; empty when neither XDG_DATA_HOME nor HOME is set.
std::string state_database_path();
// False with VORN_STATE=off or after turn_state_off (the --no-state option): then no file or
// folder is read or made.
bool state_wanted();
void turn_state_off();

class StateDatabase {
 public:
  // Opens the database at `path`, making its folder and the file when missing. A file that is
  // not a database is set aside here; damage inside one is found by check_once.
  bool open(const std::string& path, int busy_timeout_ms = state_busy_timeout_ms);
  // Checks the integrity of the whole file, once after each open: it reads the whole file, so
  // it waits until the first frame is shown, or for the first change, which runs it first so
  // that nothing is written into a damaged file. Damage found by the check or met by any read
  // or write sets the file aside and makes a new one; true when that happened since the last
  // call, so that what was read from the damaged file can be dropped.
  bool check_once();
  bool is_open() const { return connection_.is_open(); }
  void close() { close_connection(); }
  // What is to be told to the user (a fault, a damaged file set aside), once; else empty.
  std::string take_notice();

  std::vector<KeptName> names_of(const FileFingerprint& file);
  // Hands each name and comment kept for `file` to `take` as it is read, so that no copy of
  // them all is held beside whatever `take` builds; ordered by scope, kind and address (the
  // order they are stored in, so no sort is needed).
  void read_names(const FileFingerprint& file, const std::function<void(const KeptName&)>& take);
  // What one place holds among the names kept for `file`, answered without reading the others:
  // `found` with its text, except a name whose text (ASCII letters folded) an earlier place
  // holds (by scope, then address; the all-ones address aside), as reading them all in order
  // into the store would leave it out; `failed` when the database failed.
  enum class PlaceLookup : std::uint8_t { none, found, failed };
  PlaceLookup text_at(const FileFingerprint& file, const KeptName& place, std::string& text);
  // The place (scope, kind, address) now holds `text`, or nothing when it is null.
  void keep_place(const FileFingerprint& file, const KeptName& place, const std::string* text);
  // The entries of `scope` are now exactly `entries` (after a shift).
  void keep_scope(const FileFingerprint& file, std::uint8_t scope, const std::vector<KeptName>& entries);
  void forget_names(const FileFingerprint& file);
  // Adds `entries` in one transaction. An entry whose place holds another text is a clash:
  // then nothing is added, and the clashing entries' indexes are returned.
  std::vector<std::size_t> add_names(const FileFingerprint& file, const std::vector<KeptName>& entries);

  // The view a file was left in: mode, place, offset base, characters (translation table) and
  // Decode width. view_of copies just those fields into `state`; false when none is kept.
  void keep_view(const FileFingerprint& file, const FileState& state);
  bool view_of(const FileFingerprint& file, FileState& state);
  // The bookmarks of the three modes, all of them at once.
  void keep_bookmarks(const FileFingerprint& file, const std::array<BookmarkSet, 3>& bookmarks);
  // False, and `bookmarks` untouched, when none are kept for the file.
  bool bookmarks_of(const FileFingerprint& file, std::array<BookmarkSet, 3>& bookmarks);

  // The user's file history, newest first, at most `limit` files.
  std::vector<KeptHistoryFile> history_files(int limit);
  // `files` (newest first) become the newest of the history, each replacing the entry of its
  // name; other files stay, and only the newest `limit` are kept.
  void keep_history_files(const std::vector<KeptHistoryFile>& files, int limit);
  // The marks of `files` are written for those of their names the history holds; their order
  // stays as it is.
  void keep_history_marks(const std::vector<KeptHistoryFile>& files);
  void forget_history_file(const std::string& name);
  // The entry of `old_name` now holds `new_name`, in its place, with its mode, offset and mark.
  void rename_history_file(const std::string& old_name, const std::string& new_name);
  // The texts of input history `history`, newest first, at most `limit`.
  std::vector<std::string> input_texts(int history, int limit);
  // `text` becomes the newest of input history `history`; only the newest `limit` are kept.
  void keep_input_text(int history, std::string_view text, int limit);

 private:
  enum class Opening : std::uint8_t { ready, damaged, failed };
  Opening prepare(int busy_timeout_ms);
  bool replace_damaged();
  void check();
  bool upgrade_schema(int version);
  void set_aside_damaged();
  bool fail(int code);
  bool fail(const std::string& reason);
  // Runs `change` (giving an SQLite result code) in one write transaction; a failure rolls it
  // back and closes the database, `rolled_back` just rolls it back.
  static constexpr int rolled_back = -1;
  void write(const std::function<int()>& change);
  bool write_file_id(const FileFingerprint& file, std::int64_t& id);
  // Steps a read to its end, handing each row to `take`; a failure closes the database.
  void read_rows(SqliteStatement& select, const std::function<void(const SqliteStatement&)>& take);

  // Closes the connection after the statements kept for it.
  void close_connection();
  // A statement kept prepared across calls (prepared on first use): those run for every line a
  // view draws.
  SqliteStatement& kept_statement(std::optional<SqliteStatement>& statement, std::string_view sql);

  SqliteConnection connection_;
  std::optional<SqliteStatement> text_at_place_;
  std::optional<SqliteStatement> earlier_name_;
  std::string path_;
  std::string notice_;
  int busy_timeout_ms_ = state_busy_timeout_ms;
  bool checked_ = false;
  bool set_aside_ = false;
};

// The user's database, opened on first use when state is wanted; null otherwise.
StateDatabase* user_state();
// Closes it and forgets it was tried, so that the next run opens it afresh.
void reset_user_state();

}  // namespace vorn
