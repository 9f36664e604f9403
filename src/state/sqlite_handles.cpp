/*
 * Wraps an SQLite connection and its prepared statements so each handle is released by its owner's
 * destructor; a statement keeps the result of preparing, and step returns that result instead of
 * running when preparing failed.
 */
#include "state/sqlite_handles.h"

#include <sqlite3.h>
#include <utility>

namespace vorn {

SqliteConnection::~SqliteConnection() { close(); }

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept {
  // Without this check, moving into itself would close the handle it then takes back.
  if (this != &other) {
    close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

int SqliteConnection::open(const std::string& path) {
  close();
  const int result = sqlite3_open_v2(path.c_str(), &handle_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite can hand back a handle even when opening fails; closing it keeps is_open false.
  if (result != SQLITE_OK) close();
  return result;
}

void SqliteConnection::close() {
  if (handle_ == nullptr) return;
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

// sqlite3_db_readonly gives -1 when there is no such database, which counts as not read-only here.
bool SqliteConnection::read_only() const { return sqlite3_db_readonly(handle_, "main") == 1; }

void SqliteConnection::set_busy_timeout(int milliseconds) { sqlite3_busy_timeout(handle_, milliseconds); }

int SqliteConnection::run(const char* sql) { return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr); }

std::string SqliteConnection::last_error() const {
  // With no connection there is no SQLite message to read, so a fixed text is given.
  return handle_ == nullptr ? std::string("cannot be opened") : std::string(sqlite3_errmsg(handle_));
}

SqliteStatement::SqliteStatement(const SqliteConnection& connection, std::string_view sql)
    : prepared_(sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()), &handle_, nullptr)) {}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(handle_); }

void SqliteStatement::bind(int index, std::int64_t value) { sqlite3_bind_int64(handle_, index, value); }

void SqliteStatement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT has SQLite copy the bytes, so the caller's text need not outlive the call.
  sqlite3_bind_text(handle_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::bind(int index, std::span<const std::uint8_t> blob) {
  sqlite3_bind_blob(handle_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
}

int SqliteStatement::step() { return prepared_ == SQLITE_OK ? sqlite3_step(handle_) : prepared_; }

void SqliteStatement::reset() {
  sqlite3_reset(handle_);
  // Cleared too, so a reused statement carries no value from its last run.
  sqlite3_clear_bindings(handle_);
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(handle_, column); }

std::string SqliteStatement::text(int column) const { return std::string(text_view(column)); }

std::string_view SqliteStatement::text_view(int column) const {
  // A NULL value gives an empty view; the text is fetched before its length, the order SQLite asks
  // for.
  const unsigned char* bytes = sqlite3_column_text(handle_, column);
  return bytes == nullptr ? std::string_view() : std::string_view(reinterpret_cast<const char*>(bytes),
                                                                  static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)));
}

std::vector<std::uint8_t> SqliteStatement::blob(int column) const {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(handle_, column));
  // An empty blob also comes back as a null pointer, giving an empty vector.
  return bytes == nullptr ? std::vector<std::uint8_t>()
                          : std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(handle_, column));
}

}  // namespace vorn
