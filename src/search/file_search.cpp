/*
 * Searches the file, or the marked block, for the pattern in search_settings, reading through
 * read_at in chunks. Each search prepares the pattern afresh, because its case folding and unit
 * size follow the current file's code page. A match is recorded in program.last_match, which the
 * views highlight. search_from also saves the place left on the jump stack and shows the match.
 * search_next continues from the last match, or from the cursor when there is none.
 */
#include "search/file_search.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/key_codes.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "nav/jump_stack.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "ui/messages.h"
#include "ui/progress.h"
#include "ui/status_line.h"
#include "view_services/show_offset.h"
#include "views/block.h"
#include "views/code_pages.h"
#include "views/text_page.h"

namespace vorn {

SearchSettings search_settings;

namespace {

constexpr int text_view_mode = 1;

// A search through less than this shows no progress bar.
constexpr std::uint64_t progress_threshold = 4 * search_chunk_size;

std::int64_t read_file_chunk(std::uint64_t offset, std::span<std::uint8_t> destination) {
  return read_at(offset, destination.data(), static_cast<std::uint32_t>(destination.size()));
}

SearchRange scope_range() {
  // block_last() is inclusive, so the end is one past it, as for the whole-file range.
  if (status_values.search_scope == scope_block) return {block_first(), block_last() + 1};
  return {0, file_context.file_size};
}

// Shows the share searched and stops on Esc; the bar appears only on long searches.
class SearchProgressDisplay {
 public:
  // Whether the bar shows is decided once, from the size of the range.
  explicit SearchProgressDisplay(SearchRange range) : shown_(range.end - range.begin >= progress_threshold) {
    if (shown_) progress_start_range(range.begin, range.end);
  }
  ~SearchProgressDisplay() {
    if (shown_) progress_end();
  }
  SearchProgressDisplay(const SearchProgressDisplay&) = delete;
  SearchProgressDisplay& operator=(const SearchProgressDisplay&) = delete;

  bool step(std::uint64_t offset) {
    if (shown_) progress_step(offset);
    // Returns false once Esc has been pressed.
    return !escape_pressed();
  }

 private:
  bool shown_;
};

}  // namespace

void prepare_pattern() {
  // UTF-8 letters have two cases of two bytes each: no table of single bytes folds them.
  if (!search_settings.hex_field && utf8_mode()) {
    prepare_utf8_case_search(search_settings.prepared, search_settings.pattern);
    return;
  }
  const CompareTable& compare = search_settings.hex_field ? identity_compare : fold_table();
  // UTF-16 searches in two-byte units, with the file's parity telling even from odd code units.
  const std::uint32_t unit = utf16_mode() ? 2 : 1;
  prepare_search(search_settings.prepared, search_settings.pattern, compare, unit,
                 static_cast<std::uint32_t>(current_file().code_page.parity));
}

void set_match(std::uint64_t offset, std::uint32_t length) { program.last_match = {offset, length}; }

void show_last_match(int mode) {
  const std::uint64_t offset = program.last_match.offset;
  if (offset == ~std::uint64_t{0}) return;
  // The Text view is told that a match is pending before it is moved to the offset.
  if (mode == text_view_mode) text_match_pending = true;
  show_offset(mode, offset);
}

int find_from(std::uint64_t offset) {
  if (search_settings.pattern.length == 0) return search_nothing_done;
  // Block scope without a marked block fails before anything is read.
  if (status_values.search_scope == scope_block && current_file().block_state == 0) return search_no_block;
  flush_window();
  prepare_pattern();
  const SearchRange range = scope_range();
  SearchProgressDisplay display(range);
  const SearchProgress progress = [&display](std::uint64_t at) { return display.step(at); };
  const SearchResult result =
      status_values.search_backward
          ? search_backward(search_settings.prepared, read_file_chunk, offset, range, progress, zero_hole_start)
          : search_forward(search_settings.prepared, read_file_chunk, offset, range, progress, skip_zero_hole);
  switch (result.outcome) {
    case SearchOutcome::found:
      // The recorded length is that of the prepared, folded pattern, not the typed one.
      set_match(result.offset, static_cast<std::uint32_t>(search_settings.prepared.folded.length));
      program.match_seen = true;
      return search_found;
    case SearchOutcome::aborted:
      return search_aborted;
    case SearchOutcome::not_found:
    // A read error is reported to callers as not found.
    case SearchOutcome::read_error:
      break;
  }
  return search_not_found;
}

int search_from(std::uint64_t offset) {
  // The old match is put back while the position is pushed, so the jump-stack entry holds the
  // match shown at that place. Then the new match is restored and shown in the current mode.
  const LastMatch before = program.last_match;
  const int result = find_from(offset);
  if (result != search_found) return result;
  // The jump stack keeps the place the search left, with the match it showed then.
  const LastMatch found = program.last_match;
  program.last_match = before;
  push_position();
  program.last_match = found;
  show_last_match(program.current_mode);
  return result;
}

std::uint64_t next_search_offset() {
  const LastMatch& match = program.last_match;
  // Forward from a match at 100 resumes at 101, so the same match is not found again. Backward
  // resumes at 100 itself.
  if (match.offset == ~std::uint64_t{0}) return current_file().cursor_offset;
  return status_values.search_backward ? match.offset : match.offset + 1;
}

int search_next(bool report) {
  // Without a chosen field and pattern, F7 is queued and no search runs.
  if (!search_settings.field_chosen || search_settings.pattern.length == 0) {
    push_key(key::f7);
    return search_nothing_done;
  }
  const int result = search_from(next_search_offset());
  if (report) report_search_result(result);
  return result;
}

void report_search_result(int result) {
  // search_found and search_nothing_done print nothing.
  switch (result) {
    case search_not_found:
      show_message("Target not found");
      break;
    case search_aborted:
      show_message("Aborted by hacker");
      break;
    case search_no_block:
      show_message("Block not marked");
      break;
    default:
      break;
  }
}

void reset_file_search() { search_settings = SearchSettings{}; }

}  // namespace vorn
