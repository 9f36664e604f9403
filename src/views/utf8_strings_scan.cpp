/*
 * Finds strings in UTF-8 text that arrives piece by piece. step sorts each character: an ASCII
 * byte goes by the members table, and a longer sequence goes by whether it decodes to a letter. It
 * then either extends the current run through take_character or closes it through end_run, which
 * stores runs of at least the minimum length. A character split between pieces waits in cut_ and
 * is finished with the next piece's first bytes. Once the store refuses a string, full_ ends all
 * further scanning.
 */
#include "views/utf8_strings_scan.h"

#include <algorithm>

#include "platform/unicode_letters.h"
#include "platform/unicode_text.h"

namespace vorn {

Utf8StringScanner::Utf8StringScanner(StringStore& store, int min_length, const std::array<bool, 256>& members)
    : store_(store), min_length_(min_length), members_(members) {
  run_text_.reserve(max_string_text);
}

void Utf8StringScanner::take_character(std::uint64_t offset, std::string_view bytes) {
  if (!running_) {
    running_ = true;
    run_offset_ = offset;
    run_length_ = 0;
    run_text_.clear();
  }
  ++run_length_;
  // The text keeps whole characters only.
  if (run_text_.size() + bytes.size() <= max_string_text) run_text_ += bytes;
}

void Utf8StringScanner::end_run(bool at_zero) {
  if (!running_) return;
  running_ = false;
  // A zero byte right after the run counts as one more character, so with a minimum of 4 the run
  // "abc" followed by a zero byte is stored with length 4.
  const int length = run_length_ + (at_zero ? 1 : 0);
  if (length >= min_length_ && !full_ && !store_.add(run_offset_, string_kind::ansi, length, run_text_)) full_ = true;
}

std::size_t Utf8StringScanner::step(std::string_view bytes, std::size_t at, std::uint64_t offset) {
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  if (lead < 0x80) {
    if (members_[lead]) {
      take_character(offset, bytes.substr(at, 1));
    } else {
      end_run(lead == 0);
    }
    return 1;
  }
  const Utf8Char read = read_utf8(bytes.substr(at));
  // Zero means the piece ends inside this character; scan_piece keeps its bytes for the next
  // piece.
  if (read.length == 0) return 0;
  if (read.code >= 0 && is_unicode_letter(static_cast<char32_t>(read.code))) {
    take_character(offset, bytes.substr(at, read.length));
  } else {
    end_run(false);
  }
  return read.length;
}

bool Utf8StringScanner::scan_piece(std::span<const std::uint8_t> piece, std::uint64_t offset) {
  if (full_) return false;
  const std::string_view bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
  std::size_t at = 0;
  if (!cut_.empty()) {
    // The character the last piece ended inside, with the bytes this piece starts with.
    const std::size_t before = cut_.size();
    // Three more bytes finish any character of up to four bytes begun in the last piece, and step
    // decodes only the first character.
    cut_ += bytes.substr(0, 3);
    const std::size_t length = step(cut_, 0, cut_offset_);
    if (length == 0) {
      // Keeps the held bytes plus this whole piece, so the next piece carries on with the same
      // character.
      cut_.resize(before + bytes.size());  // this piece is too short to finish it
      return !full_;
    }
    // Only the part of the finished character that lies in this piece is skipped: two held bytes
    // and a length of 3 give at = 1.
    at = length - before;
    cut_.clear();
  }
  while (at < bytes.size() && !full_) {
    const std::size_t length = step(bytes, at, offset + at);
    if (length == 0) {
      cut_ = bytes.substr(at);
      cut_offset_ = offset + at;
      break;
    }
    at += length;
  }
  return !full_;
}

bool Utf8StringScanner::zeros_follow() {
  cut_.clear();
  end_run(true);
  return !full_;
}

bool Utf8StringScanner::finish() {
  // A character cut off by the end of the range is no letter.
  cut_.clear();
  end_run(false);
  return !full_;
}

}  // namespace vorn
