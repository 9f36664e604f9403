// Calls from the file layer up into the subsystems that keep per-file data (executable
// format, names, search, block, code pages, jump stack, file list, browser). Each subsystem
// installs its own at start-up; until then the default does nothing.
#pragma once

#include <cstdint>

namespace vorn {

struct FileState;

struct FileHooks {
  // A file was opened and its window filled: rebuild per-file data (format, names).
  void (*file_opened)(FileState& state) = nullptr;
  // The open file is being closed: drop per-file data (names, search, browser).
  void (*file_closing)() = nullptr;
  // The view is about to use bytes around `offset` (the format may change the decode width).
  void (*offset_visible)(std::uint64_t offset) = nullptr;
  // The window was read anew: rebuild converted copies of it (code pages).
  void (*window_loaded)() = nullptr;
  // Remembered search match positions: forget them all, or only those past `size`.
  void (*forget_matches)() = nullptr;
  void (*drop_matches_past)(std::uint64_t size) = nullptr;
  // A new file state: reset the jump stack, offsets table and go-to and search fields.
  void (*reset_navigation)(FileState& state) = nullptr;
  // The cursor moved to another place worth returning to (jump stack).
  void (*push_position)() = nullptr;
  // A file of a search across the command-line files is missing: go on with the next one.
  void (*skip_to_next_listed_file)() = nullptr;
  // The entry of the table list that reads UTF-16 (after the tables loaded from the data file).
  int (*utf16_table_entry)() = nullptr;
};

extern FileHooks file_hooks;

// Calls a hook when it is installed.
template <typename Hook, typename... Args>
void call_hook(Hook hook, Args&&... args) {
  if (hook != nullptr) hook(static_cast<Args&&>(args)...);
}

}  // namespace vorn
