// The " Select table " dialog: choose how the file's bytes are shown ("As Is", UTF-8, a
// translation table, or UTF-16 with its code page and parity), and the chart of a table's
// characters.
#pragma once

#include "records/file_state.h"

namespace vorn {

// Runs the dialog on `record` and stores the choice in it; returns the chosen entry or -1.
int choose_table(CodePageRecord& record);
// choose_table on the current file state, for the views' keys.
void choose_table_key();

}  // namespace vorn
