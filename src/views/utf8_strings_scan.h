// The strings of UTF-8 text for the strings listing: runs of the single-byte string characters
// and of letters of two to four bytes, the minimum length counted in characters. Like the
// single-byte scan it reads nothing itself: the caller hands it the pieces in order, and a run
// or a character may go on from one piece into the next.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "views/strings_scan.h"

namespace vorn {

class Utf8StringScanner {
 public:
  // `members` tells for each ASCII byte whether it belongs in a string.
  Utf8StringScanner(StringStore& store, int min_length, const std::array<bool, 256>& members);

  // Scans the next piece, read at `offset`; false when the store is full (the pass ends).
  bool scan_piece(std::span<const std::uint8_t> bytes, std::uint64_t offset);
  // Zero bytes follow (a hole that is not read): a running string ends there.
  bool zeros_follow();
  // Stores the string still running at the end of the range.
  bool finish();

 private:
  void take_character(std::uint64_t offset, std::string_view bytes);
  void end_run(bool at_zero);
  // Reads the character at `at` of `bytes` (at file offset `offset`); returns its length, or 0
  // when the piece ends inside it.
  std::size_t step(std::string_view bytes, std::size_t at, std::uint64_t offset);

  StringStore& store_;
  int min_length_;
  const std::array<bool, 256>& members_;
  std::string cut_;  // the first bytes of a character that the last piece ended inside
  std::uint64_t cut_offset_ = 0;
  bool running_ = false;
  std::uint64_t run_offset_ = 0;
  int run_length_ = 0;  // in characters
  std::string run_text_;
  bool full_ = false;
};

}  // namespace vorn
