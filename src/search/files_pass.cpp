/*
 * Tracks one walk through the command-line files: carry_to_next_file starts it and queues the keys
 * that open the next file and resume the command, arrive_in_file checks each arrival, and
 * end_files_pass stops it. The start file and mode set on the first carry stay fixed until the
 * walk ends.
 */
#include "search/files_pass.h"

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "search/file_search.h"
#include "ui/messages.h"
#include "ui/status_line.h"

namespace vorn {

ListedFileHooks listed_file_hooks;
FilesPass files_pass;

// Without installed hooks the list counts one file, so no walk can start.
int command_line_file_count() { return listed_file_hooks.count != nullptr ? listed_file_hooks.count() : 1; }

int current_command_line_file() { return listed_file_hooks.current != nullptr ? listed_file_hooks.current() : 0; }

bool carry_to_next_file(int mode, std::initializer_list<std::uint16_t> resume) {
  if (status_values.search_scope != scope_all_files || command_line_file_count() < 2) return false;
  if (!files_pass.running) {
    files_pass.running = true;
    files_pass.start_file = current_command_line_file();
    files_pass.mode = mode;
  }
  // Quiet from here: the files passed through show no messages and share one ring entry until
  // a match is seen.
  program.search_across_files = true;
  // Pushed in reverse, with the file-opening key pushed last, so that key is read first and the
  // resume keys follow in the order given.
  for (auto key = std::rbegin(resume); key != std::rend(resume); ++key) push_key(*key);
  push_key(status_values.search_backward ? key::ctrl_f11 : key::ctrl_f12);
  return true;
}

void end_files_pass() {
  // Pending keys are dropped only when a walk ran; otherwise queued keys stay.
  if (files_pass.running) clear_pending_keys();
  files_pass.running = false;
  program.search_across_files = false;
}

PassArrival arrive_in_file(int mode, std::uint16_t resume_key) {
  if (mode != files_pass.mode) {
    push_key(resume_key);
    return PassArrival::change_mode;
  }
  if (escape_pressed()) {
    end_files_pass();
    report_search_result(search_aborted);
    return PassArrival::ended;
  }
  if (current_command_line_file() == files_pass.start_file) {
    end_files_pass();
    show_message("End of filArg search");
    return PassArrival::ended;
  }
  return PassArrival::run_here;
}

int files_pass_step() {
  if (!files_pass.running || current_command_line_file() == files_pass.start_file) return 0;
  return status_values.search_backward ? -1 : +1;
}

void reset_files_pass() { files_pass = FilesPass{}; }

}  // namespace vorn
