// The engine of the strings listing: finds the runs of text characters in pieces of a file,
// as single-byte ("ANSI") strings or as UTF-16 strings at even or odd offsets, and keeps them
// in a store with a fixed limit. It reads nothing itself: the caller hands it the pieces in
// order, so that a run may go on from one piece into the next.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

namespace string_kind {
inline constexpr int ansi = 1;
inline constexpr int utf16_even = 2;
inline constexpr int utf16_odd = 4;
}  // namespace string_kind

inline constexpr std::size_t max_strings = 999'999;
inline constexpr std::size_t max_string_text = 1024;
inline constexpr std::uint32_t scan_piece_size = 65'536;

// One found string. `length` is the run's count as the minimum length is checked against: its
// characters, one more when a zero byte ends it; the text is cut to 1,024 characters.
struct FoundString {
  std::uint64_t offset;
  std::int32_t kind;
  std::int32_t length;
  const char* text;
  std::uint16_t text_size;

  std::string_view text_view() const { return {text, text_size}; }
};

// The found strings, their texts in a pool of 64 KiB chunks.
class StringStore {
 public:
  // False when the store holds max_strings already.
  bool add(std::uint64_t offset, int kind, int length, std::string_view text);
  void clear();
  std::size_t size() const { return strings_.size(); }
  const FoundString& operator[](std::size_t index) const { return strings_[index]; }
  // The indices of every string, in offset order (a stable sort when passes interleaved).
  std::vector<std::uint32_t> in_offset_order() const;

 private:
  static constexpr std::size_t chunk_size = 65'536;
  std::vector<FoundString> strings_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  std::size_t chunk_used_ = chunk_size;
  bool needs_sorting_ = false;
};

// One pass over a range for one kind of strings.
class StringScanner {
 public:
  // `members` tells for each (translated) character whether it belongs in a string;
  // `display` translates the bytes of ANSI strings first (nullptr: none); UTF-16 units are
  // converted to characters of `code_page`.
  StringScanner(StringStore& store, int kind, int min_length, const std::array<bool, 256>& members,
                const std::array<std::uint8_t, 256>* display, std::uint32_t code_page);

  // Scans the next piece, read at `offset`; false when the store is full (the pass ends).
  bool scan_piece(std::span<const std::uint8_t> bytes, std::uint64_t offset);
  // Zero bytes follow (a hole of a sparse file that is not read): a running string ends
  // there; false when the store is full.
  bool zeros_follow();
  // Stores the string still running at the end of the range; false when the store is full.
  bool finish();

 private:
  bool store(std::uint64_t offset, int length, std::string_view text);
  void continue_pending(std::string_view characters, std::size_t& index);

  StringStore& store_;
  int kind_;
  int min_length_;
  const std::array<bool, 256>& members_;
  const std::array<std::uint8_t, 256>* display_;
  std::uint32_t code_page_;
  std::string characters_;  // the piece as characters, and a zero after them
  bool pending_ = false;
  std::uint64_t pending_offset_ = 0;
  int pending_length_ = 0;
  std::string pending_text_;
  bool full_ = false;
};

}  // namespace vorn
