#include "search/search_commands.h"

#include "records/file_ring.h"
#include "records/program_state.h"
#include "file/file_context.h"
#include "search/file_search.h"
#include "search/files_pass.h"
#include "search/search_window.h"
#include "ui/status_line.h"
#include "view_services/view_position.h"

namespace vorn {

namespace {

// Where F7 starts: the cursor, or past the last match when the page shows it, so that a
// repeated search moves on (the Text view's cursor is the first byte of its page).
std::uint64_t first_search_offset() {
  const FileState& state = current_file();
  const std::uint64_t match = program.last_match.offset;
  const bool on_page = match != ~std::uint64_t{0} && match >= state.top_offset &&
                       (match < state.page_end || match == state.cursor_offset);
  return on_page ? next_search_offset() : state.cursor_offset;
}

// After a search has moved the view to a hit, the place reached is kept for F5 of the window.
// No match in the all-files scope goes on in the next listed file.
int after_search(int mode, int result) {
  if (result == search_not_found && carry_to_next_file(mode, {continue_search_key})) return mode;
  end_files_pass();
  if (result == search_found) current_file().search_hit = current_view_position(mode);
  report_search_result(result);
  return mode;
}

}  // namespace

int search_command(int mode) {
  if (search_dialog(mode) != SearchWindowEnd::confirmed) return mode;
  return after_search(mode, search_from(first_search_offset()));
}

int search_next_command(int mode) {
  const int result = search_next(false);
  if (result == search_nothing_done) return mode;
  return after_search(mode, result);
}

int continue_search_command(int mode) {
  if (!files_pass.running) return mode;
  switch (arrive_in_file(mode, continue_search_key)) {
    case PassArrival::change_mode:
      return files_pass.mode;
    case PassArrival::ended:
      return mode;
    case PassArrival::run_here:
      break;
  }
  return after_search(mode, search_from(status_values.search_backward ? file_context.file_size : 0));
}

int return_to_hit_command(int mode) {
  const ViewPosition hit = current_file().search_hit;
  if (hit.empty()) return mode;
  const int shown = restore_view_position(hit, mode);
  program.last_match = {hit.match_offset, hit.match_length};
  show_last_match(shown);
  return shown;
}

}  // namespace vorn
