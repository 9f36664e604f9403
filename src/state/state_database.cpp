#include "state/state_database.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorn {
namespace {

// The steps from each schema version to the next; step i takes version i to i + 1.
constexpr std::array<const char*, state_schema_version> schema_steps = {
    "CREATE TABLE files(id INTEGER PRIMARY KEY, size INTEGER NOT NULL, digest BLOB NOT NULL,"
    " UNIQUE(size, digest));"
    "CREATE TABLE names(file INTEGER NOT NULL REFERENCES files(id), scope INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, address INTEGER NOT NULL, text TEXT NOT NULL,"
    " PRIMARY KEY(file, scope, kind, address)) WITHOUT ROWID;",
    // When a change was last written for a file (seconds since 1970), so that files long
    // unseen can be told apart.
    "ALTER TABLE files ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;",
    // The view a file was left in, and its bookmarks (slot rows of each mode's set).
    "CREATE TABLE views(file INTEGER PRIMARY KEY REFERENCES files(id), mode INTEGER NOT NULL,"
    " top INTEGER NOT NULL, cursor INTEGER NOT NULL, line_state INTEGER NOT NULL,"
    " base_slots BLOB NOT NULL, base_active INTEGER NOT NULL, base_next INTEGER NOT NULL,"
    " table_index INTEGER NOT NULL, code_page INTEGER NOT NULL, parity INTEGER NOT NULL,"
    " decode_bits INTEGER NOT NULL, decode_automatic INTEGER NOT NULL);"
    "CREATE TABLE bookmarks(file INTEGER NOT NULL REFERENCES files(id), mode INTEGER NOT NULL,"
    " slot INTEGER NOT NULL, is_current INTEGER NOT NULL, top INTEGER NOT NULL, cursor INTEGER NOT NULL,"
    " match INTEGER NOT NULL, match_length INTEGER NOT NULL, line_state INTEGER NOT NULL,"
    " mode_index INTEGER NOT NULL, decode_bits INTEGER NOT NULL,"
    " PRIMARY KEY(file, mode, slot)) WITHOUT ROWID;",
    // The user's file history and input histories; `seen` orders them, the newest highest.
    "CREATE TABLE history(name TEXT PRIMARY KEY, seen INTEGER NOT NULL, mode INTEGER NOT NULL,"
    " cursor INTEGER NOT NULL, size INTEGER NOT NULL, marked INTEGER NOT NULL);"
    "CREATE TABLE inputs(history INTEGER NOT NULL, text BLOB NOT NULL, seen INTEGER NOT NULL,"
    " PRIMARY KEY(history, text)) WITHOUT ROWID;",
    // The names of a file by text with ASCII letters folded (NOCASE folds no other byte), so
    // that whether a name's text is taken is one look.
    "CREATE INDEX names_by_text ON names(file, text COLLATE NOCASE, kind, address, scope);",
};

bool state_turned_off = false;

// Makes each missing folder of `path` (up to its last "/") with mode 0700.
int make_private_folders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

std::string reason_of(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "locked by another program";
    case SQLITE_READONLY: return "read-only";
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return "damaged";
    default: return sqlite3_errstr(code);
  }
}

std::string time_suffix() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &local);
  return text.data();
}

bool is_damage(int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; }

// Addresses are unsigned 64-bit; SQLite keeps them as the signed integer of the same bits.
std::int64_t stored(std::uint64_t address) { return static_cast<std::int64_t>(address); }

// The first value a pragma gives; its statement is finished before the next one starts.
int pragma(const SqliteConnection& connection, const char* sql, std::string& value) {
  SqliteStatement statement(connection, sql);
  const int result = statement.step();
  if (result == SQLITE_ROW) value = statement.text(0);
  return result;
}

// Binds a file (?1 size, ?2 digest) and a place (?3 scope, ?4 kind, ?5 address).
void bind_place(SqliteStatement& statement, const FileFingerprint& file, const KeptName& place) {
  statement.bind(1, static_cast<std::int64_t>(file.size));
  statement.bind(2, file.digest);
  statement.bind(3, std::int64_t{place.scope});
  statement.bind(4, std::int64_t{place.kind});
  statement.bind(5, stored(place.address));
}

// One step of a statement kept prepared, reset at once so that no read stays open between
// steps: SQLITE_ROW with its first column in `text`, SQLITE_DONE, or a failure.
int step_once(SqliteStatement& statement, std::string& text) {
  const int result = statement.step();
  if (result == SQLITE_ROW) text.assign(statement.text_view(0));
  statement.reset();
  return result;
}

}  // namespace

std::string state_database_path() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return std::string(data_home) + "/vorn/vorn.sqlite3";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/.local/share/vorn/vorn.sqlite3";
}

bool state_wanted() {
  const char* setting = std::getenv("VORN_STATE");
  return !state_turned_off && (setting == nullptr || std::strcmp(setting, "off") != 0);
}

void turn_state_off() { state_turned_off = true; }

void StateDatabase::close_connection() {
  text_at_place_.reset();
  earlier_name_.reset();
  connection_.close();
}

SqliteStatement& StateDatabase::kept_statement(std::optional<SqliteStatement>& statement, std::string_view sql) {
  if (!statement) statement.emplace(connection_, sql);
  return *statement;
}

// Damage met at any time sets the file aside for a new one, as the check would.
bool StateDatabase::fail(int code) {
  if (!is_damage(code)) return fail(reason_of(code));
  close_connection();
  replace_damaged();
  return false;
}

bool StateDatabase::fail(const std::string& reason) {
  close_connection();
  if (notice_.empty()) notice_ = "Names, bookmarks and histories are not being saved: " + reason + ": " + path_;
  return false;
}

std::string StateDatabase::take_notice() { return std::exchange(notice_, {}); }

bool StateDatabase::open(const std::string& path, int busy_timeout_ms) {
  path_ = path;
  if (const int error = make_private_folders(path); error != 0) return fail(std::strerror(error));
  // Made here rather than by SQLite so that it is the user's alone from the start.
  const int made = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (made < 0 && errno != EACCES && errno != EROFS) return fail(std::strerror(errno));
  if (made >= 0) ::close(made);
  busy_timeout_ms_ = busy_timeout_ms;
  checked_ = false;
  const Opening opening = prepare(busy_timeout_ms_);
  return opening == Opening::damaged ? replace_damaged() : opening == Opening::ready;
}

bool StateDatabase::replace_damaged() {
  set_aside_damaged();
  checked_ = true;  // a new file
  const Opening opening = prepare(busy_timeout_ms_);
  if (opening == Opening::damaged) return fail(reason_of(SQLITE_CORRUPT));
  return opening == Opening::ready;
}

// The whole file is read to check it, which costs more than reading every name: it runs once
// the first frame is shown, or before the first change when that comes sooner.
bool StateDatabase::check_once() {
  check();
  return std::exchange(set_aside_, false);
}

void StateDatabase::check() {
  if (checked_ || !is_open()) return;
  checked_ = true;
  std::string checked;
  // The quick check reads every page and row, but does not match each index entry to its row,
  // which with the index of texts would cost six times as much.
  const int result = pragma(connection_, "PRAGMA quick_check", checked);
  if (result == SQLITE_ROW && checked != "ok") {
    fail(SQLITE_CORRUPT);
  } else if (result != SQLITE_ROW) {
    fail(result);
  }
}

StateDatabase::Opening StateDatabase::prepare(int busy_timeout_ms) {
  if (const int result = connection_.open(path_); result != SQLITE_OK) {
    fail(result);
    return Opening::failed;
  }
  if (connection_.read_only()) {
    fail(SQLITE_READONLY);
    return Opening::failed;
  }
  connection_.set_busy_timeout(busy_timeout_ms);
  std::string mode;
  std::string version;
  for (const int result : {pragma(connection_, "PRAGMA journal_mode=WAL", mode),
                           pragma(connection_, "PRAGMA user_version", version)}) {
    if (result == SQLITE_ROW) continue;
    if (is_damage(result)) {
      close_connection();
      return Opening::damaged;
    }
    fail(result);
    return Opening::failed;
  }
  const int found = std::stoi(version);
  if (found > state_schema_version) {
    fail("made by a newer version of the program (schema " + std::to_string(found) + ")");
    return Opening::failed;
  }
  return found == state_schema_version || upgrade_schema(found) ? Opening::ready : Opening::failed;
}

// All steps from `version` on in one transaction: a failure leaves the old schema whole.
bool StateDatabase::upgrade_schema(int version) {
  if (const int result = connection_.run("BEGIN IMMEDIATE"); result != SQLITE_OK) return fail(result);
  int result = SQLITE_OK;
  for (int step = version; step < state_schema_version && result == SQLITE_OK; ++step) {
    result = connection_.run(schema_steps[static_cast<std::size_t>(step)]);
  }
  if (result == SQLITE_OK) {
    result = connection_.run(("PRAGMA user_version=" + std::to_string(state_schema_version)).c_str());
  }
  if (result == SQLITE_OK) result = connection_.run("COMMIT");
  if (result == SQLITE_OK) return true;
  connection_.run("ROLLBACK");
  return fail(result);
}

// The damaged file and its journals keep their bytes under a name with the time in it.
void StateDatabase::set_aside_damaged() {
  const std::string aside = path_ + ".damaged-" + time_suffix();
  for (const char* part : {"", "-wal", "-shm"}) {
    const std::string from = path_ + part;
    if (::access(from.c_str(), F_OK) == 0) ::rename(from.c_str(), (aside + part).c_str());
  }
  const int made = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (made >= 0) ::close(made);
  notice_ = "The damaged " + path_ + " was kept as " + aside + "; a new one is made";
  set_aside_ = true;
}

void StateDatabase::write(const std::function<int()>& change) {
  check();
  if (!is_open()) return;
  int result = connection_.run("BEGIN IMMEDIATE");
  if (result == SQLITE_OK) result = change();
  if (result == SQLITE_OK) result = connection_.run("COMMIT");
  if (result == SQLITE_OK) return;
  connection_.run("ROLLBACK");
  if (result != rolled_back) fail(result);
}

void StateDatabase::read_rows(SqliteStatement& select, const std::function<void(const SqliteStatement&)>& take) {
  int result = select.step();
  for (; result == SQLITE_ROW; result = select.step()) take(select);
  if (result != SQLITE_DONE) fail(result);
}

bool StateDatabase::write_file_id(const FileFingerprint& file, std::int64_t& id) {
  SqliteStatement insert(connection_,
                         "INSERT INTO files(size, digest, changed) VALUES(?1, ?2, ?3)"
                         " ON CONFLICT(size, digest) DO UPDATE SET changed = ?3 RETURNING id");
  insert.bind(1, static_cast<std::int64_t>(file.size));
  insert.bind(2, file.digest);
  insert.bind(3, static_cast<std::int64_t>(std::time(nullptr)));
  if (insert.step() != SQLITE_ROW) return false;
  id = insert.integer(0);
  return insert.step() == SQLITE_DONE;
}

std::vector<KeptName> StateDatabase::names_of(const FileFingerprint& file) {
  std::vector<KeptName> found;
  read_names(file, [&](const KeptName& kept) { found.push_back(kept); });
  return found;
}

void StateDatabase::read_names(const FileFingerprint& file, const std::function<void(const KeptName&)>& take) {
  if (!is_open()) return;
  SqliteStatement select(connection_,
                         "SELECT scope, kind, address, text FROM names JOIN files ON names.file = files.id"
                         " WHERE files.size = ?1 AND files.digest = ?2"
                         " ORDER BY names.scope, names.kind, names.address");
  select.bind(1, static_cast<std::int64_t>(file.size));
  select.bind(2, file.digest);
  KeptName kept;
  read_rows(select, [&](const SqliteStatement& row) {
    kept.scope = static_cast<std::uint8_t>(row.integer(0));
    kept.kind = static_cast<std::uint8_t>(row.integer(1));
    kept.address = static_cast<std::uint64_t>(row.integer(2));
    kept.text.assign(row.text_view(3));  // its room reused row after row
    take(kept);
  });
}

StateDatabase::PlaceLookup StateDatabase::text_at(const FileFingerprint& file, const KeptName& place, std::string& text) {
  if (!is_open()) return PlaceLookup::failed;
  SqliteStatement& select = kept_statement(
      text_at_place_,
      "SELECT text FROM names WHERE file = (SELECT id FROM files WHERE size = ?1 AND digest = ?2)"
      " AND scope = ?3 AND kind = ?4 AND address = ?5");
  bind_place(select, file, place);
  int result = step_once(select, text);
  if (result == SQLITE_ROW && place.kind == 0) {
    SqliteStatement& earlier = kept_statement(
        earlier_name_,
        "SELECT 1 FROM names INDEXED BY names_by_text WHERE file = (SELECT id FROM files WHERE size = ?1 AND digest = ?2)"
        " AND text = ?6 COLLATE NOCASE AND kind = ?4 AND address != -1 AND (scope < ?3 OR (scope = ?3 AND address < ?5))");
    bind_place(earlier, file, place);
    earlier.bind(6, text);
    std::string ignored;
    const int taken = step_once(earlier, ignored);
    if (taken == SQLITE_ROW) return PlaceLookup::none;
    if (taken != SQLITE_DONE) result = taken;
  }
  if (result == SQLITE_ROW) return PlaceLookup::found;
  if (result == SQLITE_DONE) return PlaceLookup::none;
  fail(result);
  return PlaceLookup::failed;
}

void StateDatabase::keep_place(const FileFingerprint& file, const KeptName& place, const std::string* text) {
  write([&] {
    std::int64_t id = 0;
    if (!write_file_id(file, id)) return sqlite3_errcode(connection_.handle());
    SqliteStatement remove(connection_, "DELETE FROM names WHERE file = ?1 AND scope = ?2 AND kind = ?3 AND address = ?4");
    remove.bind(1, id);
    remove.bind(2, std::int64_t{place.scope});
    remove.bind(3, std::int64_t{place.kind});
    remove.bind(4, stored(place.address));
    if (const int result = remove.step(); result != SQLITE_DONE) return result;
    if (text == nullptr) return SQLITE_OK;
    SqliteStatement insert(connection_, "INSERT INTO names VALUES(?1, ?2, ?3, ?4, ?5)");
    insert.bind(1, id);
    insert.bind(2, std::int64_t{place.scope});
    insert.bind(3, std::int64_t{place.kind});
    insert.bind(4, stored(place.address));
    insert.bind(5, *text);
    const int result = insert.step();
    return result == SQLITE_DONE ? SQLITE_OK : result;
  });
}

void StateDatabase::keep_scope(const FileFingerprint& file, std::uint8_t scope, const std::vector<KeptName>& entries) {
  write([&] {
    std::int64_t id = 0;
    if (!write_file_id(file, id)) return sqlite3_errcode(connection_.handle());
    SqliteStatement remove(connection_, "DELETE FROM names WHERE file = ?1 AND scope = ?2");
    remove.bind(1, id);
    remove.bind(2, std::int64_t{scope});
    if (const int result = remove.step(); result != SQLITE_DONE) return result;
    SqliteStatement insert(connection_, "INSERT INTO names VALUES(?1, ?2, ?3, ?4, ?5)");
    for (const KeptName& entry : entries) {
      insert.bind(1, id);
      insert.bind(2, std::int64_t{scope});
      insert.bind(3, std::int64_t{entry.kind});
      insert.bind(4, stored(entry.address));
      insert.bind(5, entry.text);
      if (const int result = insert.step(); result != SQLITE_DONE) return result;
      insert.reset();
    }
    return SQLITE_OK;
  });
}

std::vector<std::size_t> StateDatabase::add_names(const FileFingerprint& file, const std::vector<KeptName>& entries) {
  std::vector<std::size_t> clashes;
  write([&] {
    std::int64_t id = 0;
    if (!write_file_id(file, id)) return sqlite3_errcode(connection_.handle());
    SqliteStatement select(connection_, "SELECT text FROM names WHERE file = ?1 AND scope = ?2 AND kind = ?3 AND address = ?4");
    SqliteStatement insert(connection_, "INSERT OR IGNORE INTO names VALUES(?1, ?2, ?3, ?4, ?5)");
    for (std::size_t index = 0; index < entries.size(); ++index) {
      const KeptName& entry = entries[index];
      for (SqliteStatement* statement : {&select, &insert}) {
        statement->bind(1, id);
        statement->bind(2, std::int64_t{entry.scope});
        statement->bind(3, std::int64_t{entry.kind});
        statement->bind(4, stored(entry.address));
      }
      const int found = select.step();
      if (found == SQLITE_ROW && select.text(0) != entry.text) clashes.push_back(index);
      if (found != SQLITE_ROW && found != SQLITE_DONE) return found;
      select.reset();
      insert.bind(5, entry.text);
      if (const int result = insert.step(); result != SQLITE_DONE) return result;
      insert.reset();
    }
    // A clash leaves the kept names as they were: the transaction is undone.
    return clashes.empty() ? SQLITE_OK : rolled_back;
  });
  return clashes;
}

void StateDatabase::forget_names(const FileFingerprint& file) {
  write([&] {
    SqliteStatement remove(connection_,
                           "DELETE FROM names WHERE file = (SELECT id FROM files WHERE size = ?1 AND digest = ?2)");
    remove.bind(1, static_cast<std::int64_t>(file.size));
    remove.bind(2, file.digest);
    const int result = remove.step();
    return result == SQLITE_DONE ? SQLITE_OK : result;
  });
}

namespace {

StateDatabase user_database;
bool user_database_tried = false;

}  // namespace

StateDatabase* user_state() {
  if (!user_database_tried && state_wanted()) {
    user_database_tried = true;
    const std::string path = state_database_path();
    if (!path.empty()) user_database.open(path);
  }
  return user_database_tried ? &user_database : nullptr;
}

void reset_user_state() {
  user_database.close();
  user_database.take_notice();
  user_database_tried = false;
  state_turned_off = false;
}

}  // namespace vorn
