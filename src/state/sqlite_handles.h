// Owners of an SQLite connection and of its prepared statements: each is closed or finalised
// when its owner goes. Calls give SQLite's result codes; nothing here throws.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vorn {

class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(SqliteConnection&& other) noexcept;
  SqliteConnection& operator=(SqliteConnection&& other) noexcept;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens (creating when missing) the database at `path` for reading and writing.
  int open(const std::string& path);
  void close();
  bool is_open() const { return handle_ != nullptr; }
  bool read_only() const;
  void set_busy_timeout(int milliseconds);
  // Runs statements that return no rows.
  int run(const char* sql);
  // SQLite's text for the last failure of this connection.
  std::string last_error() const;
  sqlite3* handle() const { return handle_; }

 private:
  sqlite3* handle_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement(const SqliteConnection& connection, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // The result of preparing: SQLITE_OK when the statement can run.
  int prepared() const { return prepared_; }
  // Parameters count from 1.
  void bind(int index, std::int64_t value);
  void bind(int index, std::string_view text);
  void bind(int index, std::span<const std::uint8_t> blob);
  // SQLITE_ROW, SQLITE_DONE or a failure.
  int step();
  void reset();
  std::int64_t integer(int column) const;
  std::string text(int column) const;
  // The same text without a copy, valid until the next step or reset.
  std::string_view text_view(int column) const;
  std::vector<std::uint8_t> blob(int column) const;

 private:
  sqlite3_stmt* handle_ = nullptr;
  int prepared_ = 0;
};

}  // namespace vorn
