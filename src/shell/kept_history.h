// The user's file history and input histories kept across runs. The input histories are
// filled at start-up and each text entered is written at once. The files of earlier runs join
// the file ring behind the files named at start-up, before the first of them opens, and the
// ring's files opened in this run are written whenever a file is closed.
#pragma once

namespace vorn {

// Start-up: the input histories get the texts of earlier runs.
void load_kept_input_histories();
// Start-up, once the files named are in the ring: the files of earlier runs join it.
void join_kept_history_files();
// A file is being closed: the ring's files opened in this run are written, newest first.
void keep_ring_history();
// Hands the input histories and the file history the calls that write their changes.
void install_history_keeping();

}  // namespace vorn
