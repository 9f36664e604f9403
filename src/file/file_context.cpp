/*
 * Opens, sizes, prepares and closes the single file kept in `file_context`, and reopens it for
 * writing when a write needs it. `open_file` tests write access, offers to create a missing file,
 * and opens read-only when no descriptor is set yet. It then saves times and mode and hands over
 * to `prepare_file`, which reads the size, resets or keeps positions, fills the buffer window and
 * gives a new state its view defaults. `open_for_writing` and `may_write_open_file` decide whether
 * a write may go ahead. `close_file` puts back times and permission bits through the descriptor
 * and resets the whole context.
 */
#include "file/file_context.h"

#include <cerrno>
#include <span>

#include "console/screen.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "records/settings.h"
#include "file/buffer_window.h"
#include "file/file_hooks.h"
#include "file/guarded_calls.h"
#include "file/text_detection.h"
#include "ui/messages.h"

namespace vorn {

FileContext file_context;
FileHooks file_hooks;

namespace {

bool searching_across_files() { return program.search_across_files; }

// Clears the title before the fatal recovery; callers never go on after this call.
[[noreturn]] void give_up_file() {
  set_title("");
  raise_fatal();
}

// A file of a search across the command-line files that cannot be used is skipped.
void skip_file_in_search() {
  if (!searching_across_files()) return;
  error_beep();
  call_hook(file_hooks.skip_to_next_listed_file);
}

// The descriptor of a new file; a failure says so and, when `fatal`, gives the file up.
int take_created(const SysResult& created, bool fatal) {
  if (!created.ok()) {
    show_message("Couldn't create/open file");
    if (fatal) raise_fatal();
    return -1;
  }
  // Only a fatal creation marks the open file as written-to-able, so the new file counts as open
  // for writing.
  if (fatal) file_context.write_state = 1;
  return static_cast<int>(created.value);
}

void offer_to_create(const char* name) {
  skip_file_in_search();
  const int answer = message_box("File not found", " Vorn ", " Press 'C' for create ", 0);
  // Any answer other than 'C' gives the file up.
  if (answer != 'C') give_up_file();
  const SysResult created = guarded_create(name);
  if (created.error == EEXIST) {
    // The name appeared while the box waited, or it is a symlink: what it names is opened as it
    // is, never emptied, and no file is made behind a link.
    show_message("File exists: nothing is created");
    // The handle stays 0, so `open_file` goes on to open the existing name read-only.
    return;
  }
  file_context.handle = take_created(created, true);
}

void open_read_only(const char* name) {
  const SysResult opened = guarded_open(name, false);
  if (!opened.ok()) {
    file_context.handle = -1;
    // A device error gives up at once, before the search is told to skip the file.
    if (device_error != 0) give_up_file();
    skip_file_in_search();
    // What is not a file says what it is.
    const std::string_view kind = kind_name(file_kind(name));
    // `%.*s` is used because a string_view need not end in a null byte; an empty kind leaves just
    // "Couldn't open file".
    show_message("Couldn't open file%s%.*s", kind.empty() ? "" : ": ", static_cast<int>(kind.size()), kind.data());
    give_up_file();
  }
  file_context.handle = static_cast<int>(opened.value);
  file_context.write_state = 0;
}

std::span<const std::uint8_t> valid_window(const FileState& state) {
  // The valid bytes are the first buffer_end - buffer_start of the window, which holds true only
  // after a fill at buffer_start.
  return std::span(buffer_window.bytes).first(static_cast<std::size_t>(state.buffer_end - state.buffer_start));
}

// 'A' takes the automatic guess, 'Y' means on and anything else off. With wrap 'A' on a text file,
// `!text` is false, so wrap is 0.
bool choose(char setting, bool automatic) { return setting == 'A' ? automatic : setting == 'Y'; }

int start_mode() {
  if (settings.start_mode == 'C') return 3;
  if (settings.start_mode == 'H') return 2;
  return 1;
}

void apply_view_defaults(FileState& state) {
  const auto bytes = valid_window(state);
  bool text = looks_like_text(bytes);
  // UTF-16 is tried only when the bytes are not plain text and no default table is set. UTF-8 is
  // tried only when UTF-16 was not found, and either one counts as text.
  const bool utf16 = !text && settings.default_table == 0 && looks_like_utf16(bytes);
  const bool utf8 = !utf16 && settings.default_table == 0 && looks_like_utf8_text(bytes, file_context.file_size);
  text = text || utf16 || utf8;

  state.mode = static_cast<std::uint32_t>(start_mode());
  state.address_display = settings.address_display == 'L' ? 1 : 0;
  state.code_page.character_width = utf16 ? 2 : 1;
  // For UTF-16 the table entry comes from the hook when one is set, otherwise 1.
  state.code_page.table_index = utf16  ? (file_hooks.utf16_table_entry ? file_hooks.utf16_table_entry() : 1)
                                 : utf8 ? utf8_table_entry
                                        : settings.default_table;
  state.code_page.code_page = settings.default_code_page;
  state.wrap = choose(settings.wrap, !text) ? 1 : 0;
  state.tabs = choose(settings.tabs, text) ? 1 : 0;
  if (settings.line_feed != 'A') {
    // The low two bits of the setting pick the line feed.
    state.line_feed = static_cast<LineFeed>(settings.line_feed & 3);
  } else {
    // Detection runs only on text that is not UTF-16; everything else gets CR LF.
    state.line_feed = text && !utf16 ? detect_line_feed(bytes) : LineFeed::cr_lf;
  }
  state.decode_automatic = is_on(settings.automatic_decode_width) ? 1 : 0;
  state.bookmarks = {};
  call_hook(file_hooks.reset_navigation, state);
}

}  // namespace

char write_state_letter() {
  static constexpr char letters[] = {'R', 'W', 'U'};
  // The write state 0, 1 or 2 gives 'R', 'W' or 'U'.
  return letters[file_context.write_state & 3];
}

int create_file(const char* name, bool fatal) { return take_created(guarded_create(name), fatal); }

int open_or_create(const char* name, bool fatal) {
  const SysResult opened = guarded_open(name, false);
  // Any open failure falls back to creating. Creation refuses an existing name, so an existing
  // file that cannot be opened fails with the create/open message.
  return opened.ok() ? static_cast<int>(opened.value) : create_file(name, fatal);
}

namespace {

// Pseudo files (/proc, /sys) report no size or a page: their bytes are counted, up to this many.
// A file that holds more is shown up to there, and says so.
constexpr std::uint64_t longest_counted_file = 64ull << 20;

std::uint64_t size_from_system() {
  if (size_untrusted(file_context.handle)) {
    // Counting one byte past the limit tells a file of exactly 64 MiB from a longer one, which is
    // cut to 64 MiB with a message.
    const SysResult counted = sys_count_bytes(file_context.handle, longest_counted_file + 1);
    if (!counted.ok()) return no_offset;
    const auto size = static_cast<std::uint64_t>(counted.value);
    if (size <= longest_counted_file) return size;
    show_message("The view stops at 64 MiB: the file holds more");
    return longest_counted_file;
  }
  // The size is the position of a seek to the end, and the old position is put back afterwards. A
  // failure to read that position makes the whole size unknown.
  const std::uint64_t position = current_position();
  const std::uint64_t size = seek_to_end();
  seek_to(position);
  return position == no_offset ? no_offset : size;
}

}  // namespace

std::uint64_t read_file_size() {
  const std::uint64_t size = size_from_system();
  if (size == no_offset) {
    show_message("Couldn't retrieve file size");
    raise_fatal();
  }
  file_context.file_size = size;
  // A size of 10 gives last_offset 9, and an empty file gives 0.
  file_context.last_offset = size == 0 ? 0 : size - 1;
  // Kept so that `open_file_resized` can compare later reports against it.
  file_context.reported_size = static_cast<std::uint64_t>(sys_reported_size(file_context.handle).value);
  return size;
}

bool open_file_resized() {
  // With no file, or after a failed open, the file never counts as resized.
  if (file_context.handle <= 0) return false;
  const SysResult reported = sys_reported_size(file_context.handle);
  return reported.ok() && static_cast<std::uint64_t>(reported.value) != file_context.reported_size;
}

void open_file(FileState& state) {
  file_context.file_name = state.file_name;
  const char* name = file_context.name();
  show_file_name(state.name());

  const SysResult access = guarded_test_write_access(name);
  // A device error gives up; a missing file may be created. Any other access failure falls through
  // to the read-only open.
  if (!access.ok()) {
    if (device_error != 0) give_up_file();
    if (access.error == ENOENT) offer_to_create(name);
  }
  if (file_context.handle == 0) open_read_only(name);

  sys_read_times(file_context.handle, file_context.saved_times);
  sys_read_mode(file_context.handle, file_context.saved_mode);
  prepare_file(state);
}

bool opening_afresh(const FileState& state) { return program.file_start_marker == 0 || state.earlier_run != 0; }

void prepare_file(FileState& state) {
  // `decode_bits` is set from the settings while the hooks run, and the remembered width is put
  // back afterwards for a state that is not new.
  const std::int32_t remembered_bits = state.decode_bits;
  const bool is_new = opening_afresh(state);
  state.file_size = read_file_size();
  // A reopened state outside a search keeps its positions, checked against the new size. Otherwise
  // positions and the block are reset.
  if (!is_new && !searching_across_files()) {
    refresh_size();
  } else {
    reset_positions(true);
  }
  fill_window();
  if (is_new) apply_view_defaults(state);
  state.decode_bits = settings.decode_width;
  call_hook(file_hooks.forget_matches);
  call_hook(file_hooks.file_opened, state);
  state.earlier_run = 0;
  if (!is_new) state.decode_bits = remembered_bits;
}

void close_file() {
  if (file_context.handle > 0) {
    // Times are put back only after the file was opened for writing or written, unless the new
    // times are to be kept.
    if (!file_context.keep_file_time && file_context.write_state != 0) {
      sys_write_times(file_context.handle, file_context.saved_times);
    }
    // Through the descriptor: the name may lead to another file by now.
    if (file_context.write_permission_added) guarded_set_mode(file_context.handle, file_context.saved_mode);
    sys_close(file_context.handle);
    call_hook(file_hooks.file_closing);
    file_context.file_size = 0;
    clear_view_rows(1, view_rows, palette_colour(palette_index::view_text));
  }
  // Clearing `dirty` makes a later `flush_window` return at once instead of writing into no file.
  file_context = FileContext{};
  buffer_window.dirty = false;
}

namespace {

constexpr const char* name_taken = "Another file now has this name: nothing is written";

}  // namespace

bool may_write_open_file() {
  if (on_pseudo_file_system(file_context.handle)) {
    show_message("A kernel pseudo file (/proc, /sys ...) is never written");
    return false;
  }
  switch (where_name_leads(file_context.name(), file_context.handle)) {
    case NameLeads::to_open_file:
      return true;
    case NameLeads::to_another_file:
      show_message("%s", name_taken);
      return false;
    case NameLeads::nowhere:
      show_message("The file was deleted or renamed: nothing is written");
      return false;
  }
  // Reached only for a value outside the enum.
  return false;
}

int open_for_writing() {
  // A file already open for writing (1) or written (2) returns that state, which is non-zero.
  if (file_context.write_state != 0) return file_context.write_state;
  if (!may_write_open_file()) return 0;
  const int reading = file_context.handle;
  // Write permission that the owner lacks is added for the write and taken back at close.
  if ((file_context.saved_mode & S_IWUSR) == 0) {
    // The flag is set only when adding the bit succeeded, so close puts the mode back only then.
    file_context.write_permission_added = guarded_set_mode(reading, file_context.saved_mode | S_IWUSR).ok();
  }
  const SysResult opened = guarded_open(file_context.name(), true);
  const int writing = static_cast<int>(opened.value);
  // Comparing with the reading descriptor catches another file taking the name between the check
  // and the open.
  if (opened.ok() && same_file(writing, reading)) {
    sys_close(reading);
    file_context.handle = writing;
    file_context.write_state = 1;
    return 1;
  }
  // Not opened, or another file took the name between the check and the open: the file goes
  // on being read through the descriptor it was read by.
  if (opened.ok()) sys_close(writing);
  // The permission bit is taken back at once, since this file is not opened for writing.
  if (file_context.write_permission_added) guarded_set_mode(reading, file_context.saved_mode);
  file_context.write_permission_added = false;
  show_message("%s", opened.ok() ? name_taken : "Read-only mode");
  return 0;
}

}  // namespace vorn
