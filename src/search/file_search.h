// The search of the open file: the pattern and options kept between searches, the search from
// an offset forward or backward in the file or the marked block, the search for the next
// match, the last match and the report of a result.
#pragma once

#include <cstdint>
#include <string>

#include "matching/pattern_search.h"

namespace vorn {

// Results of a search.
inline constexpr int search_found = 1;
inline constexpr int search_not_found = 0;
inline constexpr int search_aborted = -1;
inline constexpr int search_nothing_done = -2;
inline constexpr int search_stopped = -3;
inline constexpr int search_no_block = -4;

// Scopes, as the status line keeps them.
inline constexpr std::uint8_t scope_all_files = 0;
inline constexpr std::uint8_t scope_file = 1;
inline constexpr std::uint8_t scope_block = 2;

struct SearchSettings {
  SearchPattern pattern;   // as confirmed: bytes, or 16-bit units in UTF-16 mode
  std::string typed_digits;  // the pattern as typed, offered again in the next window
  bool hex_field = false;  // confirmed in the hexadecimal field: searched exactly
  bool field_chosen = false;  // a pattern has been confirmed in this run
  PreparedSearch prepared;
};

extern SearchSettings search_settings;

// Prepares the confirmed pattern for the current file: the compare table of the field flag,
// the unit size and the odd/even alignment of the view.
void prepare_pattern();

// Searches from `offset` in the current direction and scope; a match becomes the last match
// and the cursor goes there. Returns one of the results above.
int search_from(std::uint64_t offset);
// The search without moving the view: a match only becomes the last match.
int find_from(std::uint64_t offset);
// Where the search for the next match starts: after the last match going forward, before it
// going backward; the cursor when there is none.
std::uint64_t next_search_offset();
// Continues after the last match (or from the cursor); with no pattern yet, sends F7.
int search_next(bool report);
void set_match(std::uint64_t offset, std::uint32_t length);
// Shows the message of a result: "Target not found", "Aborted by hacker", "Block not marked".
void report_search_result(int result);

// Moves the view of `mode` to the last match: the Text view shows it in the cursor colour,
// Hex and Decode put the cursor on its first byte.
void show_last_match(int mode);

// Puts the search state back to its start (a new run in the same process).
void reset_file_search();

}  // namespace vorn
