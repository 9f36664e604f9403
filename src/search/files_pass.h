// A search or replace that goes on through the files named on the command line: when the open
// file holds no further match, the keys that open the next listed file (the previous one going
// backward) and resume the command there are pushed; when the walk comes back to the file it
// started from, it ends with "End of filArg search".
#pragma once

#include <cstdint>
#include <initializer_list>

#include "records/file_state.h"

namespace vorn {

// What the search knows of the command-line file list; the layer that keeps the list installs
// these at start-up.
struct ListedFileHooks {
  int (*count)() = nullptr;    // how many names the command line gave
  int (*current)() = nullptr;  // the index of the name opened last from the list
};
extern ListedFileHooks listed_file_hooks;

int command_line_file_count();
int current_command_line_file();

// The internal key that resumes a search in the file the walk has just opened.
inline constexpr std::uint16_t continue_search_key = 0xFFE3;

struct FilesPass {
  bool running = false;
  int start_file = -1;  // the listed file the walk started from
  int mode = 0;         // the view every file of the walk is searched in
  CodePageRecord code_page;  // of the view where a replace was started
};
extern FilesPass files_pass;

// In the all-files scope with two or more listed files: starts the walk from this file when
// none runs, and pushes `resume` (read in the order given) under the key that opens the next
// file. False when the scope or the list does not allow a walk.
bool carry_to_next_file(int mode, std::initializer_list<std::uint16_t> resume);

enum class PassArrival { run_here, change_mode, ended };
// A resume key arrived in a file of the walk: in another mode than the walk's, the key is
// pushed again for the view of that mode (change_mode); Esc typed meanwhile ends the walk with
// "Aborted by hacker", the start file ends it with "End of filArg search" (ended); otherwise
// the command runs here.
PassArrival arrive_in_file(int mode, std::uint16_t resume_key);

// Ends the walk: the keys it left pending are dropped.
void end_files_pass();

// For a listed file that cannot be opened during a walk: +1 or -1 to step on to the next
// file, 0 when no walk runs or the file is the walk's start.
int files_pass_step();

void reset_files_pass();

}  // namespace vorn
