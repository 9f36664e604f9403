// The buffer window: the one 256 KiB copy of a stretch of the open file through which every
// view reads. Views ask for the stretch they need (`ensure_visible`) and then take bytes
// straight out of memory (`byte_at`).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/posix_file.h"

namespace vorn {

inline constexpr std::uint32_t window_size = 262'144;
inline constexpr std::uint32_t half_window = window_size / 2;

struct BufferWindow {
  std::array<std::uint8_t, window_size> bytes{};
  // The window's bytes as the file held them when they were read or last written: a write-back
  // goes ahead only while the file still holds these where it writes.
  std::array<std::uint8_t, window_size> on_disk{};
  std::uint64_t fill_offset = 0;  // where the window was last read
  std::uint32_t fill_count = 0;   // how many valid bytes were read there
  bool dirty = false;             // changed bytes not yet written back
  // The stretch of the window changed since it was last written, as window indices; empty
  // (end not after begin) means the whole window.
  std::uint32_t changed_begin = 0;
  std::uint32_t changed_end = 0;
};

extern BufferWindow buffer_window;

// The window address of a file byte; valid for offsets in [buffer_start, buffer_end).
std::uint8_t* byte_at(std::uint64_t offset);
std::uint64_t offset_of(const std::uint8_t* address);

// Makes sure the window holds `units` characters on either side of `offset` as far as the
// file has them; returns true when the window was moved.
bool ensure_visible(std::uint64_t offset, std::uint32_t units);
void load_window(std::uint64_t offset);
void fill_window();
// Notes that `count` bytes from `offset` were changed in the window; they are written back by
// the next flush.
void mark_changed(std::uint64_t offset, std::uint32_t count);
// Writes the changed bytes back. Only those bytes are written, only into the file that was
// read while its name still leads to it, and only where it still holds what was read: a file
// that another process changed or shortened there is left alone, and never grows. A write
// that does not go ahead (or fails: "Write error") says why, sets `write_failed` and reads
// the window anew, so that it shows what the file holds; false then.
bool flush_window();
// Set by a failed write-back; whoever reports success of a series of writes clears it first.
extern bool write_failed;
void refresh_size();
void reset_positions(bool remove_block);

// Direct reads and writes that leave the window alone. `read_at` returns the count read (one
// system call that leaves the file position alone), 0 past the largest offset the system takes
// and -1 on a read error; `write_at` returns 0 when every byte was
// written and -1 otherwise.
std::int64_t read_at(std::uint64_t offset, void* destination, std::uint32_t count);
int write_at(std::uint64_t offset, const void* source, std::uint32_t count);

// The system call that writes for `write_at`; tests put one in its place that fails as a full
// disk does.
using WriteCall = SysResult (*)(int fd, const void* source, std::size_t count);
extern WriteCall write_call;

// Seeks on the open file; each returns the new position, all ones on failure.
std::uint64_t seek_to(std::uint64_t offset);
std::uint64_t seek_to_end();
std::uint64_t current_position();

// Where the data of a sparse file goes on from `position`: the bytes before it lie in a hole
// and read as zeros. The file size when only a hole is left; `position` itself when the file
// system cannot tell.
std::uint64_t skip_zero_hole(std::uint64_t position);
// The other way: where the hole that ends at `position` begins, so that the bytes from there up
// to `position` read as zeros. `position` itself when the byte before it is data or the file
// system cannot tell; 0 when only a hole lies below.
std::uint64_t zero_hole_start(std::uint64_t position);

// Moves the cursor to the next byte that differs from the byte under it; returns 1 when one
// was found, 0 when the cursor went to the end of the file.
int find_next_different();

}  // namespace vorn
