#include "file/buffer_window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <optional>
#include <unistd.h>

#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "records/settings.h"
#include "file/file_context.h"
#include "file/file_hooks.h"
#include "file/guarded_calls.h"
#include "ui/messages.h"

namespace vorn {

BufferWindow buffer_window;
bool write_failed = false;
WriteCall write_call = sys_write;

namespace {

constexpr int decode_mode = 3;

std::uint32_t unit_size() {
  const bool wide = current_file().code_page.character_width == 2 && program.current_mode != decode_mode;
  return wide ? 2 : 1;
}

// Asks whether to go on after a failed seek or read; declining ends the program with
// `final_word`. Going on keeps the zero bytes in place of what could not be read.
void ask_to_go_on(const char* question, const char* final_word) {
  if (settings.read_error_question == 'N' && ask_yes_no("%s", question) != 'Y') {
    show_message("%s", final_word);
    exit_program(ExitStatus::file_failed, final_word);
  }
}

std::uint32_t bytes_expected(std::uint64_t start) {
  const std::uint64_t size = file_context.file_size;
  return start >= size ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(window_size, size - start));
}

void remove_block(FileState& state) {
  state.block_state = 0;
  state.block_start = 0;
  state.block_end = 0;
}

}  // namespace

std::uint8_t* byte_at(std::uint64_t offset) {
  return buffer_window.bytes.data() + static_cast<std::uint32_t>(offset - current_file().buffer_start);
}

std::uint64_t offset_of(const std::uint8_t* address) {
  return current_file().buffer_start + static_cast<std::uint64_t>(address - buffer_window.bytes.data());
}

std::uint64_t seek_to(std::uint64_t offset) {
  const SysResult result = sys_seek(file_context.handle, offset, SEEK_SET);
  return result.ok() ? static_cast<std::uint64_t>(result.value) : no_offset;
}

std::uint64_t seek_to_end() {
  const SysResult result = sys_seek(file_context.handle, 0, SEEK_END);
  return result.ok() ? static_cast<std::uint64_t>(result.value) : no_offset;
}

std::uint64_t current_position() {
  const SysResult result = sys_seek(file_context.handle, 0, SEEK_CUR);
  return result.ok() ? static_cast<std::uint64_t>(result.value) : no_offset;
}

std::int64_t read_at(std::uint64_t offset, void* destination, std::uint32_t count) {
  // Past the largest offset the system takes, as where a seek fails: nothing is read.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  return guarded_read_at(file_context.handle, destination, count, offset);
}

int write_at(std::uint64_t offset, const void* source, std::uint32_t count) {
  // Every attempt, a retry after a device error too, writes the whole range from its start:
  // one that stopped half-way must not go on with the first bytes where it stopped.
  const SysResult result = guarded_call(Transfer::writing, [&] {
    const SysResult seek = sys_seek(file_context.handle, offset, SEEK_SET);
    return seek.ok() && static_cast<std::uint64_t>(seek.value) == offset
               ? write_call(file_context.handle, source, count)
               : SysResult{-1, seek.ok() ? EINVAL : seek.error};
  });
  return device_error == 0 && result.ok() && result.value == static_cast<std::int64_t>(count) ? 0 : -1;
}

void mark_changed(std::uint64_t offset, std::uint32_t count) {
  const auto begin = static_cast<std::uint32_t>(offset - buffer_window.fill_offset);
  const std::uint32_t end = begin + count;
  BufferWindow& window = buffer_window;
  const bool first = !window.dirty || window.changed_end <= window.changed_begin;
  window.changed_begin = first ? begin : std::min(window.changed_begin, begin);
  window.changed_end = first ? end : std::max(window.changed_end, end);
  window.dirty = true;
}

namespace {

// The bytes of the window to write: the changed stretch of what was read.
struct WriteRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

WriteRange changed_range() {
  const BufferWindow& window = buffer_window;
  const bool whole = window.changed_end <= window.changed_begin;
  const std::uint32_t end = whole ? window.fill_count : std::min(window.changed_end, window.fill_count);
  return {std::min(whole ? 0 : window.changed_begin, end), end};
}

// True when the file still holds over `range` what the window read there; says why not.
bool file_holds_what_was_read(WriteRange range) {
  constexpr std::uint32_t piece = 4096;
  std::array<std::uint8_t, piece> held{};
  for (std::uint32_t at = range.begin; at < range.end; at += piece) {
    const std::uint32_t count = std::min(piece, range.end - at);
    const std::int64_t read = read_at(buffer_window.fill_offset + at, held.data(), count);
    if (read < 0) {
      show_message("Read error");
      return false;
    }
    if (read < count) {
      show_message("The file shrank since it was read: nothing is written");
      return false;
    }
    if (!std::equal(held.begin(), held.begin() + count, buffer_window.on_disk.begin() + at)) {
      show_message("The file changed since it was read: nothing is written");
      return false;
    }
  }
  return true;
}

// After a write that failed or did not go ahead, the window shows again what the file holds.
void reread_window() {
  BufferWindow& window = buffer_window;
  // Bytes past a new end, and all of them after a read that failed half-way, stand as zeros.
  window.bytes.fill(0);
  if (read_at(window.fill_offset, window.bytes.data(), window.fill_count) < 0) window.bytes.fill(0);
  window.on_disk = window.bytes;
  call_hook(file_hooks.window_loaded);
}

bool refuse_write() {
  write_failed = true;
  reread_window();
  return false;
}

}  // namespace

bool flush_window() {
  if (!buffer_window.dirty) return true;
  buffer_window.dirty = false;
  const WriteRange range = changed_range();
  buffer_window.changed_begin = buffer_window.changed_end = 0;
  if (open_for_writing() == 0 || !may_write_open_file() || !file_holds_what_was_read(range)) return refuse_write();
  const std::uint32_t count = range.end - range.begin;
  if (count != 0 &&
      write_at(buffer_window.fill_offset + range.begin, buffer_window.bytes.data() + range.begin, count) != 0) {
    show_message("Write error");
    return refuse_write();
  }
  std::copy_n(buffer_window.bytes.begin() + range.begin, count, buffer_window.on_disk.begin() + range.begin);
  file_context.write_state = 2;
  return true;
}

void fill_window() {
  flush_window();
  FileState& state = current_file();
  buffer_window.bytes.fill(0);
  state.buffer_start &= ~std::uint64_t{1};
  buffer_window.fill_offset = state.buffer_start;

  // Only what the file holds is asked for: the system refuses a whole read that would reach
  // past its largest offset (2^63 - 1), as one at the end of a file of that size would.
  const std::uint32_t expected = bytes_expected(state.buffer_start);
  std::int64_t count = 0;
  if (seek_to(state.buffer_start) != state.buffer_start) {
    ask_to_go_on(format_text("Seek error at position %08X`%08X, continue ?",
                             static_cast<unsigned>(state.buffer_start >> 32),
                             static_cast<unsigned>(state.buffer_start)),
                 "Seek error");
    count = -1;
  } else {
    count = guarded_read(file_context.handle, buffer_window.bytes.data(), expected);
    if (count < 0) ask_to_go_on("Read error, incorrect data in buffer, continue ?", "Read error");
  }
  if (count < 0) {
    // Unreadable bytes stand as zeros.
    count = expected;
  } else if (static_cast<std::uint32_t>(count) < expected) {
    // The file shrank since its size was read: take the new size, so that nothing past the
    // real end is shown as file data.
    read_file_size();
  }
  buffer_window.fill_count = static_cast<std::uint32_t>(count);
  buffer_window.on_disk = buffer_window.bytes;
  state.buffer_end = state.buffer_start + buffer_window.fill_count;
}

void load_window(std::uint64_t offset) {
  FileState& state = current_file();
  const std::uint64_t size = file_context.file_size;
  if (size <= window_size) {
    state.buffer_start = 0;
  } else {
    state.buffer_start = offset > half_window ? offset - half_window : 0;
    if (state.buffer_start > size - window_size) state.buffer_start = size - window_size + 1;
  }
  fill_window();
  call_hook(file_hooks.window_loaded);
}

bool ensure_visible(std::uint64_t offset, std::uint32_t units) {
  const FileState& state = current_file();
  const std::uint64_t span = std::uint64_t{units} * unit_size();
  const std::uint64_t size = file_context.file_size;
  const std::uint64_t before = std::min(offset, span);
  const std::uint64_t after = offset >= size ? 0 : std::min(span, size - offset);
  bool moved = false;
  if (offset - before < state.buffer_start || offset + after > state.buffer_end) {
    load_window(offset);
    moved = true;
  }
  call_hook(file_hooks.offset_visible, std::max(offset, current_file().cursor_offset));
  return moved;
}

void reset_positions(bool remove) {
  FileState& state = current_file();
  state.buffer_start = 0;
  state.buffer_end = 0;
  state.top_offset = 0;
  state.text_line_state = 0;
  state.page_end = 0;
  state.cursor_offset = 0;
  call_hook(file_hooks.forget_matches);
  if (remove) {
    remove_block(state);
  } else {
    error_beep();
  }
}

void refresh_size() {
  const std::uint64_t size = read_file_size();
  call_hook(file_hooks.drop_matches_past, size);
  FileState& state = current_file();
  if (state.cursor_offset > size) reset_positions(false);
  if (state.top_offset < state.buffer_start || state.cursor_offset < state.top_offset) {
    load_window(state.cursor_offset);
  }
  if (state.block_state != 0 && (state.block_start >= size || state.block_end >= size)) remove_block(state);
}

namespace {

// The first byte in [begin, end) that is not `value`, or end; a word at a time where it can.
const std::uint8_t* first_different(const std::uint8_t* begin, const std::uint8_t* end, std::uint8_t value) {
  const std::uint64_t pattern = value * 0x0101'0101'0101'0101ull;
  while (end - begin >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, begin, sizeof word);
    if (word != pattern) break;
    begin += 8;
  }
  while (begin < end && *begin == value) ++begin;
  return begin;
}

}  // namespace

std::uint64_t skip_zero_hole(std::uint64_t position) {
  const SysResult data = sys_seek(file_context.handle, position, SEEK_DATA);
  if (data.ok()) return std::max(position, static_cast<std::uint64_t>(data.value));
  return data.error == ENXIO ? file_context.file_size : position;
}

namespace {

// The next data at or after `position`: the file size when only a hole follows, nothing when
// the file system cannot tell.
std::optional<std::uint64_t> next_data(std::uint64_t position) {
  const SysResult data = sys_seek(file_context.handle, position, SEEK_DATA);
  if (data.ok()) return static_cast<std::uint64_t>(data.value);
  if (data.error == ENXIO) return file_context.file_size;
  return std::nullopt;
}

}  // namespace

std::uint64_t zero_hole_start(std::uint64_t position) {
  // The system finds data only forward, so the end of the last data below `position` is found
  // by halving: data lies in [low, position) and none in [high, position). Where a probe
  // finds data, the whole extent it starts is skipped at once (its end is no later than `high`).
  if (position == 0) return 0;
  const auto data_below = [position](std::uint64_t from) {
    const std::optional<std::uint64_t> data = next_data(from);
    return !data || *data < position;
  };
  if (data_below(position - 1)) return position;
  if (!data_below(0)) return 0;
  std::uint64_t low = 0;
  std::uint64_t high = position - 1;
  while (high - low > 1) {
    const std::uint64_t middle = low + (high - low) / 2;
    const std::optional<std::uint64_t> data = next_data(middle);
    if (!data) return position;
    if (*data >= position) {
      high = middle;
      continue;
    }
    const SysResult hole = sys_seek(file_context.handle, *data, SEEK_HOLE);
    const std::uint64_t extent_end = hole.ok() ? static_cast<std::uint64_t>(hole.value) : *data + 1;
    low = std::clamp(extent_end, middle + 1, high) - 1;
  }
  return high;
}

int find_next_different() {
  FileState& state = current_file();
  call_hook(file_hooks.push_position);
  const std::uint64_t size = file_context.file_size;
  if (state.cursor_offset < size) {
    if (state.cursor_offset < state.buffer_start || state.cursor_offset >= state.buffer_end) {
      load_window(state.cursor_offset);
    }
    const std::uint8_t original = *byte_at(state.cursor_offset);
    std::uint64_t position = state.cursor_offset + 1;
    while (position < file_context.file_size) {
      if (position < state.buffer_end) {
        const std::uint8_t* found = first_different(byte_at(position), byte_at(state.buffer_end), original);
        if (found != byte_at(state.buffer_end)) {
          state.cursor_offset = offset_of(found);
          return 1;
        }
        position = state.buffer_end;
      }
      if (original == 0) position = skip_zero_hole(position);
      if (position >= file_context.file_size) break;
      state.buffer_start = position;
      fill_window();
      if (state.buffer_end <= position) break;  // nothing more could be read
    }
  }
  state.cursor_offset = file_context.file_size;
  return 0;
}

}  // namespace vorn
