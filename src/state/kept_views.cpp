// The view a file was left in and its bookmarks, kept per file content. The offset base's
// slots are one little-endian blob; every other field is a column of its own.
#include <sqlite3.h>

#include "state/state_database.h"

namespace vorn {
namespace {

using Slots = std::array<std::int64_t, 8>;

// Eight bytes per slot, least significant first, 64 bytes in all. Example: a slot of 0x0102 gives
// 02 01 00 00 00 00 00 00. A negative slot is stored through its two's-complement bits and comes
// back unchanged.
std::vector<std::uint8_t> slots_blob(const Slots& slots) {
  std::vector<std::uint8_t> bytes;
  for (const std::int64_t slot : slots) {
    const auto bits = static_cast<std::uint64_t>(slot);
    for (int shift = 0; shift < 64; shift += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
  }
  return bytes;
}

// Slots from a blob of the right length; all zero for any other.
Slots slots_of(const std::vector<std::uint8_t>& bytes) {
  Slots slots{};
  // A blob of any other length, whether empty or shorter, leaves every slot zero rather than
  // reading past its end.
  if (bytes.size() != slots.size() * 8) return slots;
  for (std::size_t index = 0; index < slots.size(); ++index) {
    std::uint64_t bits = 0;
    // Walks each slot's eight bytes from last to first, shifting each one in, which undoes the
    // byte order slots_blob wrote.
    for (std::size_t byte = 8; byte-- > 0;) bits = bits << 8 | bytes[index * 8 + byte];
    slots[index] = static_cast<std::int64_t>(bits);
  }
  return slots;
}

// SQLite integers are signed, so offsets are stored as int64. A value above INT64_MAX is stored as
// a negative number, and unsigned_of turns it back bit for bit.
std::int64_t stored(std::uint64_t value) { return static_cast<std::int64_t>(value); }
std::uint64_t unsigned_of(std::int64_t value) { return static_cast<std::uint64_t>(value); }

// Binds parameters 1 and 2 to the size and digest that each lookup's WHERE clause compares against
// files.size and files.digest.
void bind_file(SqliteStatement& statement, const FileFingerprint& file) {
  statement.bind(1, static_cast<std::int64_t>(file.size));
  statement.bind(2, file.digest);
}

int finished(int result) { return result == SQLITE_DONE ? SQLITE_OK : result; }

}  // namespace

void StateDatabase::keep_view(const FileFingerprint& file, const FileState& state) {
  write([&] {
    std::int64_t id = 0;
    // write_file_id gives the row id for this fingerprint; when it fails, the connection's last
    // error code ends the write.
    if (!write_file_id(file, id)) return sqlite3_errcode(connection_.handle());
    // The values are bound in the views table's column order. view_of reads the same fields by
    // name, so a new field needs both places changed together.
    SqliteStatement insert(connection_, "INSERT OR REPLACE INTO views VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    insert.bind(1, id);
    insert.bind(2, std::int64_t{state.mode});
    insert.bind(3, stored(state.top_offset));
    insert.bind(4, stored(state.cursor_offset));
    insert.bind(5, std::int64_t{state.text_line_state});
    insert.bind(6, slots_blob(state.offset_base.slots));
    insert.bind(7, state.offset_base.active);
    insert.bind(8, std::int64_t{state.offset_base.next_slot});
    insert.bind(9, std::int64_t{state.code_page.table_index});
    insert.bind(10, std::int64_t{state.code_page.code_page});
    insert.bind(11, std::int64_t{state.code_page.parity});
    insert.bind(12, std::int64_t{state.decode_bits});
    insert.bind(13, std::int64_t{state.decode_automatic});
    return finished(insert.step());
  });
}

bool StateDatabase::view_of(const FileFingerprint& file, FileState& state) {
  // Without an open database, or when no row matches, `state` is left as it was and false is
  // returned, so the caller keeps its own values.
  if (!is_open()) return false;
  SqliteStatement select(connection_,
                         "SELECT mode, top, cursor, line_state, base_slots, base_active, base_next, table_index,"
                         " code_page, parity, decode_bits, decode_automatic FROM views JOIN files ON views.file = files.id"
                         " WHERE files.size = ?1 AND files.digest = ?2");
  bind_file(select, file);
  bool found = false;
  read_rows(select, [&](const SqliteStatement& row) {
    found = true;
    state.mode = static_cast<std::uint32_t>(row.integer(0));
    state.top_offset = unsigned_of(row.integer(1));
    state.cursor_offset = unsigned_of(row.integer(2));
    state.text_line_state = static_cast<std::uint32_t>(row.integer(3));
    state.offset_base.slots = slots_of(row.blob(4));
    state.offset_base.active = row.integer(5);
    state.offset_base.next_slot = static_cast<std::int32_t>(row.integer(6));
    state.code_page.table_index = static_cast<std::int32_t>(row.integer(7));
    state.code_page.code_page = static_cast<std::int32_t>(row.integer(8));
    state.code_page.parity = static_cast<std::int32_t>(row.integer(9));
    state.decode_bits = static_cast<std::int32_t>(row.integer(10));
    state.decode_automatic = static_cast<std::int32_t>(row.integer(11));
  });
  return found;
}

void StateDatabase::keep_bookmarks(const FileFingerprint& file, const std::array<BookmarkSet, 3>& bookmarks) {
  write([&] {
    std::int64_t id = 0;
    if (!write_file_id(file, id)) return sqlite3_errcode(connection_.handle());
    // The file's old rows are deleted first, so a slot emptied since the last write disappears;
    // only non-empty slots are written back, one row each.
    SqliteStatement remove(connection_, "DELETE FROM bookmarks WHERE file = ?1");
    remove.bind(1, id);
    if (const int result = remove.step(); result != SQLITE_DONE) return result;
    SqliteStatement insert(connection_, "INSERT INTO bookmarks VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    for (std::size_t mode = 0; mode < bookmarks.size(); ++mode) {
      const BookmarkSet& set = bookmarks[mode];
      for (std::size_t slot = 0; slot < set.slots.size(); ++slot) {
        const ViewPosition& position = set.slots[slot];
        if (position.empty()) continue;
        insert.bind(1, id);
        insert.bind(2, static_cast<std::int64_t>(mode));
        insert.bind(3, static_cast<std::int64_t>(slot));
        // Marks the slot that the set's current index names; a current index that names no stored
        // slot leaves every row unmarked.
        insert.bind(4, std::int64_t{set.current == static_cast<std::int32_t>(slot)});
        insert.bind(5, stored(position.top_offset));
        insert.bind(6, stored(position.cursor_offset));
        insert.bind(7, stored(position.match_offset));
        insert.bind(8, std::int64_t{position.match_length});
        insert.bind(9, std::int64_t{position.text_line_state});
        insert.bind(10, std::int64_t{position.mode_index});
        insert.bind(11, std::int64_t{position.decode_bits});
        if (const int result = insert.step(); result != SQLITE_DONE) return result;
        insert.reset();
      }
    }
    return SQLITE_OK;
  });
}

bool StateDatabase::bookmarks_of(const FileFingerprint& file, std::array<BookmarkSet, 3>& bookmarks) {
  if (!is_open()) return false;
  SqliteStatement select(connection_,
                         "SELECT mode, slot, is_current, top, cursor, match, match_length, line_state, mode_index,"
                         " decode_bits FROM bookmarks JOIN files ON bookmarks.file = files.id"
                         " WHERE files.size = ?1 AND files.digest = ?2");
  bind_file(select, file);
  std::array<BookmarkSet, 3> found{};
  bool any = false;
  read_rows(select, [&](const SqliteStatement& row) {
    const auto mode = static_cast<std::size_t>(row.integer(0));
    const auto slot = static_cast<std::size_t>(row.integer(1));
    // A row whose mode or slot lies beyond the arrays is skipped and does not count as found.
    if (mode >= found.size() || slot >= found[mode].slots.size()) return;
    any = true;
    if (row.integer(2) != 0) found[mode].current = static_cast<std::int32_t>(slot);
    // The column indices follow ViewPosition's member order rather than the SELECT's order:
    // line_state (7) and mode_index (8) are placed before match_length (6).
    found[mode].slots[slot] = ViewPosition{unsigned_of(row.integer(3)), unsigned_of(row.integer(4)),
                                           unsigned_of(row.integer(5)), static_cast<std::uint32_t>(row.integer(7)),
                                           static_cast<std::uint32_t>(row.integer(8)),
                                           static_cast<std::uint32_t>(row.integer(6)),
                                           static_cast<std::uint32_t>(row.integer(9))};
  });
  // Rows are gathered apart from `bookmarks`, so a file with no usable rows leaves the caller's
  // bookmarks untouched. Otherwise all three sets are replaced, and a mode without rows becomes an
  // empty default set.
  if (any) bookmarks = found;
  return any;
}

}  // namespace vorn
