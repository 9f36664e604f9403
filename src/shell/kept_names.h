// Names and comments kept across runs: when a file is opened, the names kept for its content
// are put into the store; each change the user makes is written to the user's database at
// once. A fault of the database is told once and the names live on in memory.
#pragma once

#include <optional>

#include "records/file_ring.h"
#include "state/file_fingerprint.h"

namespace vorn {

// The file was opened (or read again): load what is kept for its content.
void load_kept_names(FileState& state);
// The file is being closed: nothing more is written for it.
void forget_open_file_key();
// The content key of the open file; none while no file is open, for a file that is not a
// regular file, or when nothing is kept.
const std::optional<FileFingerprint>& open_file_fingerprint();
// Hands the name commands the calls that write each change.
void install_name_keeping();
// Tells the user once what went wrong with the database, if anything; true when it did.
bool tell_state_notice();
// Checks the database once the first frame is shown (see StateDatabase::check_once) and tells
// what it found; true when a notice was shown.
bool check_state_when_shown();

}  // namespace vorn
