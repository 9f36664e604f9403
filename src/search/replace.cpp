#include "search/replace.h"

#include <algorithm>
#include <array>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "search/file_search.h"
#include "search/files_pass.h"
#include "search/search_window.h"
#include "ui/messages.h"
#include "ui/pattern_history.h"
#include "ui/status_line.h"
#include "ui/windows.h"
#include "view_services/show_offset.h"
#include "view_services/view_position.h"
#include "views/block.h"
#include "views/code_pages.h"

namespace vorn {

ReplaceSettings replace_settings;

namespace {

constexpr int window_width = 66;
constexpr int search_history = 6;
constexpr int replacement_history = 7;
constexpr std::uint8_t horizontal_line = 0xC4;
constexpr std::string_view separator_title = " Replace ";
constexpr int replace_stopped = search_stopped;

std::string separator_line() {
  std::string line(window_width, static_cast<char>(horizontal_line));
  line.replace((window_width - separator_title.size()) / 2, separator_title.size(), separator_title);
  return line;
}

void store_replacement(std::string_view digits, bool single_field) {
  const SearchPattern typed = remember_pattern(replacement_history, digits);
  replace_settings.typed_digits = digits;
  replace_settings.replacement = single_field ? wide_pattern(typed) : typed;
}

// Writes the replacement over the match, through the buffer window, at once. The whole match
// goes back with its replacement (a wildcard byte and the rest of a longer match as they were
// read), so that the write first checks that the file still holds all of it; the match counts
// only when its bytes went into the file. The bytes past the end of the file are not there and
// stay unwritten.
int replace_match(std::uint64_t offset, std::uint64_t& count) {
  // Before the file is opened for writing: a refusal says why, and only that. The write-back
  // checks again for every match.
  if (file_context.write_state == 0 && !may_write_open_file()) return replace_stopped;
  if (open_for_writing() == 0) {
    show_message("Couldn't open file");
    return replace_stopped;
  }
  if (escape_pressed()) return search_aborted;
  const SearchPattern& replacement = replace_settings.replacement;
  const std::uint64_t span = std::max<std::uint64_t>(replacement.length, program.last_match.length);
  const FileState& state = current_file();
  if (offset < state.buffer_start || offset + span > state.buffer_end) load_window(offset);
  if (offset + program.last_match.length > state.buffer_end) {
    // The file shrank behind the match between the search and the reading of the window.
    show_message("The file shrank since it was read: nothing is written");
    write_failed = true;
    return replace_stopped;
  }
  const std::uint64_t end = std::min(offset + span, state.buffer_end);
  for (std::size_t i = 0; i < replacement.length; ++i) {
    const std::uint64_t at = offset + i;
    if (!replacement.wildcard[i] && at < end) *byte_at(at) = replacement.bytes[i];
  }
  mark_changed(offset, static_cast<std::uint32_t>(end - offset));
  if (!flush_window()) return replace_stopped;
  ++count;
  return search_found;
}

// Where the first search of a replace starts.
std::uint64_t first_replace_offset(std::uint64_t from, std::uint64_t to) {
  const bool backward = status_values.search_backward;
  if (status_values.search_scope != scope_block) return backward ? to : from;
  const std::uint64_t cursor = current_file().cursor_offset;
  if (in_block(cursor)) return cursor;
  return backward ? block_last() + 1 : block_first();
}

// The view placed on the match and drawn; the view row that shows the match, which the prompt
// leaves uncovered (-1 when no row does).
int show_match_for_prompt(int mode) {
  show_last_match(mode);
  return draw_view_page(mode);
}

struct SavedSearchState {
  LastMatch match;
  std::uint64_t cursor;
  std::uint64_t top;
};

// Replaces or counts each match, asking as the flags say; returns the last result.
int replace_matches(int mode, int result, std::uint64_t& count) {
  const bool counting = replace_settings.replacement.length == 0;
  while (result == search_found) {
    const std::uint64_t offset = program.last_match.offset;
    redraw_offset_field(offset);
    if (counting) {
      ++count;
    } else if (replace_settings.replace_quietly) {
      result = replace_match(offset, count);
    } else {
      const int row = show_match_for_prompt(mode);
      int answer = replace_settings.replace_all ? 'A' : replace_prompt(row + 1);
      if (answer == key::alt_a) {
        replace_settings.replace_quietly = true;
        answer = 'A';
      }
      if (answer == 'A') replace_settings.replace_all = true;
      if (answer == 'Y' || answer == 'A') {
        result = replace_match(offset, count);
      } else if (answer == key::esc) {
        result = search_aborted;
      } else if (answer != 'N') {
        result = replace_stopped;
      }
    }
    if (result == search_aborted || result == replace_stopped) break;
    result = find_from(next_search_offset());
  }
  return result;
}

}  // namespace

bool replace_dialog(int mode) {
  const bool single_field = single_field_form(mode);
  preset_field_flag(mode);
  const std::string separator = separator_line();
  const std::array<std::string_view, 7> two_fields = {"ASCII:", "", "  Hex:", separator, "ASCII:", "", "  Hex:"};
  const std::array<std::string_view, 3> one_field = {" Unic:", separator, " Unic:"};
  const WindowPlace place = open_pattern_window(single_field ? std::span<const std::string_view>(one_field)
                                                             : std::span<const std::string_view>(two_fields),
                                                window_width);
  const PatternFieldRows pattern_form = pattern_rows(place, 0, single_field);
  const PatternFieldRows replacement_form = pattern_rows(place, single_field ? 2 : 4, single_field);

  bool hex_field = search_settings.hex_field;
  std::string replacement = replace_settings.typed_digits;
  draw_pattern_fields(replacement_form, replacement, hex_field, false);
  std::string pattern = search_settings.typed_digits;
  bool confirmed = edit_pattern_field(pattern_form, pattern, hex_field, true, search_history) == FieldEnd::confirmed;
  if (confirmed) {
    store_search_pattern(pattern, hex_field, single_field);
    confirmed = edit_pattern_field(replacement_form, replacement, hex_field, false, replacement_history) ==
                FieldEnd::confirmed;
  }
  close_window();
  restore_cursor();
  if (confirmed) store_replacement(replacement, single_field);
  return confirmed;
}

int replace_prompt(int match_row) {
  const int centre = screen_rows / 2;
  int shift = 0;
  if (match_row >= centre - 2 && match_row <= centre + 3) {
    const bool nearer_lower = centre + 3 - match_row + 1 < match_row - (centre - 2) + 1;
    shift = nearer_lower ? match_row - (centre + 3) - 1 : match_row - (centre - 2) + 1;
  }
  for (;;) {
    const int answer = message_box("(Y)es, (N)o, (A)ll ?", separator_title, "", shift);
    if (answer == key::up) {
      if (shift >= -(screen_rows / 2)) --shift;
    } else if (answer == key::down) {
      if (shift < screen_rows / 2) ++shift;
    } else {
      return answer;
    }
  }
}

namespace {

// Marks a replace in the all-files scope as running for its length: the progress display
// leaves the status line alone while the replace goes on from file to file.
class ReplaceAcrossFiles {
 public:
  explicit ReplaceAcrossFiles(bool across) : before_(status_values.replace_running) {
    status_values.replace_running = across;
  }
  ~ReplaceAcrossFiles() { status_values.replace_running = before_; }
  ReplaceAcrossFiles(const ReplaceAcrossFiles&) = delete;
  ReplaceAcrossFiles& operator=(const ReplaceAcrossFiles&) = delete;

 private:
  bool before_;
};

}  // namespace

int replace_command(int mode, std::uint64_t from, std::uint64_t to) {
  if (!replace_dialog(mode)) {
    end_files_pass();
    return search_nothing_done;
  }
  const bool all_files = status_values.search_scope == scope_all_files;
  if (!all_files) {
    replace_settings.replace_all = false;
    replace_settings.replace_quietly = false;
  }
  const ReplaceAcrossFiles across(all_files);
  // In a file of a walk through the listed files the replace talks to the user as in any file:
  // its prompts, write errors and retry questions are shown.
  program.search_across_files = false;
  write_failed = false;
  const FileState& state = current_file();
  const SavedSearchState saved{program.last_match, state.cursor_offset, state.top_offset};

  std::uint64_t count = 0;
  int result = find_from(first_replace_offset(from, to));
  result = replace_matches(mode, result, count);

  if (result == search_not_found && carry_to_next_file(mode, {replace_code_key, key::enter, key::enter})) {
    redraw_offset_field(current_file().cursor_offset);
    return result;
  }
  end_files_pass();
  if (count != 0 && result == search_not_found) result = replace_stopped;
  report_search_result(result);
  if (result != search_found && result != replace_stopped && result != search_aborted) {
    program.last_match = saved.match;
    current_file().cursor_offset = saved.cursor;
    current_file().top_offset = saved.top;
  }
  // A failed write said so; the count would claim what the file does not hold.
  if (count != 0 && !write_failed && !all_files) {
    show_message("Total replaces: %llu", static_cast<unsigned long long>(count));
  }
  if (replace_settings.replacement.length != 0 && (result == search_aborted || result == replace_stopped) &&
      program.last_match.offset != ~std::uint64_t{0}) {
    load_window(program.last_match.offset);
    if (count != 0) program.match_seen = true;
    result = search_found;
  }
  redraw_offset_field(current_file().cursor_offset);
  return result;
}

namespace {

// Replaces over the range the caller gives and shows the last match.
int replace_over(int mode, std::uint64_t from, std::uint64_t to) {
  const int result = replace_command(mode, from, to);
  if (result == search_found) {
    show_last_match(mode);
    current_file().search_hit = current_view_position(mode);
  }
  return mode;
}

int replace_over_page(int mode) {
  const FileState& state = current_file();
  return replace_over(mode, state.top_offset, std::max(state.page_end, state.top_offset));
}

}  // namespace

int replace_key_command(int mode) {
  // A new replace asks before its first replacement, whatever an earlier one was answered.
  end_files_pass();
  replace_settings.replace_all = false;
  replace_settings.replace_quietly = false;
  files_pass.code_page = current_file().code_page;
  program.match_seen = true;
  return replace_over_page(mode);
}

int replace_code_command(int mode) {
  if (!files_pass.running) return replace_over_page(mode);
  switch (arrive_in_file(mode, replace_code_key)) {
    case PassArrival::change_mode:
      return files_pass.mode;
    case PassArrival::ended:
      replace_settings.replace_all = false;
      replace_settings.replace_quietly = false;
      return mode;
    case PassArrival::run_here:
      break;
  }
  // Every file of the walk shows its characters as the file where the replace began.
  const CodePageRecord& start = files_pass.code_page;
  set_code_page_record(current_file().code_page, start.table_index, static_cast<std::uint32_t>(start.code_page),
                       start.parity);
  return replace_over(mode, 0, file_context.file_size);
}

void reset_replace() { replace_settings = ReplaceSettings{}; }

}  // namespace vorn
