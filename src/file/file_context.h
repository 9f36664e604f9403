// The one open file: its descriptor, size and write state, and what is put back when it is
// closed (permission bits and times). Opening is always read-only; the file is reopened for
// writing only when a command writes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <sys/types.h>

#include "records/file_state.h"
#include "platform/posix_file.h"

namespace vorn {

struct FileContext {
  int handle = 0;                 // 0 no file, above 0 open, -1 just after a failed open
  std::uint64_t file_size = 0;
  std::uint64_t last_offset = 0;  // file_size - 1, or 0 for an empty file
  std::uint64_t reported_size = 0;  // the size the system reported when the size was last read
  int write_state = 0;            // 0 read-only, 1 open for writing, 2 written
  bool keep_file_time = false;    // leave the times of a write as they are
  FileTimes saved_times;
  mode_t saved_mode = 0;          // permission bits found at open
  // Write permission was added for a write: saved_mode is put back at close. (Whether the
  // access test passed says too little here: root passes it for read-only files.)
  bool write_permission_added = false;
  std::array<char, file_name_capacity> file_name{};

  const char* name() const { return file_name.data(); }
};

extern FileContext file_context;

// Opens the file of `state` and prepares the state; failures end in the fatal recovery.
void open_file(FileState& state);
void prepare_file(FileState& state);
// True while `state` is being opened as a new file state, which gets the view defaults: a
// file added to the ring, or an entry kept from an earlier run opened for the first time.
bool opening_afresh(const FileState& state);
void close_file();
// Returns non-zero when the file is now open for writing, 0 when it stays read-only. The file
// opened for writing is always the one that was read: its descriptor for reading is kept
// until the new one is known to be open on the same file.
int open_for_writing();
// Whether the open file may be written now: it is no pseudo file of the kernel, and its name
// still leads to it (another process may have removed it or put another file in its place).
// When not, a message says why.
bool may_write_open_file();
// Creates a new file; returns the descriptor or -1. A name that exists (a symlink included) is
// never emptied: that fails too. With `fatal`, a failure ends in the fatal recovery and success
// marks the open file as writable.
int create_file(const char* name, bool fatal);
// Opens a file read-only, or creates it when it does not exist; an existing file that cannot be
// opened fails with "Couldn't create/open file".
int open_or_create(const char* name, bool fatal);
std::uint64_t read_file_size();
// True when the system reports another size for the open file than when its size was last read
// (one fstat): another process wrote or truncated it.
bool open_file_resized();

// The status line's letter for the write state: "R", "W" or "U".
char write_state_letter();

}  // namespace vorn
