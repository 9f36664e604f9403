// The strings listing (Alt-F6): every run of text characters in the file or the marked block,
// as single-byte strings and UTF-16 strings at even and odd offsets, narrowed by kind, minimum
// length and a name pattern.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/strings_scan.h"

namespace vorn {

inline constexpr int min_string_length = 4;
inline constexpr int max_string_length = 1024;
inline constexpr std::size_t max_filter_length = 40;

namespace strings_error {
inline constexpr int none = 0;
inline constexpr int no_memory = 1;
inline constexpr int read_error = 2;
inline constexpr int too_many = 3;
inline constexpr int aborted = 4;
}  // namespace strings_error

// The listing's state, kept while the file stays open (the filter, the minimum length and the
// offset toggle for the whole run).
struct StringsListing {
  std::string pattern = "*";
  int min_length = 0;
  int kind_mask = 7;
  bool show_offsets = false;
  bool scanned = false;   // a scan was made since the file was opened
  bool in_block = false;  // the last scan covered the marked block
  bool big_file = false;  // the file has 4 GiB or more: the long offset form
  bool utf8 = false;      // the last scan read UTF-8: single-byte strings are UTF-8 text
  int error = strings_error::none;
  StringStore store;
  std::vector<std::uint32_t> all;    // every string, in offset order
  std::vector<std::uint32_t> shown;  // those that pass the filters
  int selection = 0;
};

extern StringsListing strings_listing_state;

// The dialog, for the views' Alt-F6.
void strings_listing();
// Clears the store, scans the file or the block, and filters; the selection goes near `offset`.
void scan_strings(std::uint64_t offset);
// Rebuilds the shown strings; the selection is the first at or after `offset`.
void filter_strings(std::uint64_t offset);
// Forgets the found strings (the file is closed); the next opening scans anew.
void drop_strings();
// Puts the whole state back to its start (a new run in the same process).
void reset_strings_listing();

}  // namespace vorn
