/*
 * Keeps found strings in StringStore and finds them with StringScanner. A scanner turns each piece
 * into one character per byte or per UTF-16 unit and walks the runs of member characters. A run
 * that reaches the end of a piece stays pending until the next piece, zeros_follow or finish ends
 * it. Every string goes through StringStore::add, and its first refusal leaves the scanner full
 * for the rest of the pass.
 */
#include "views/strings_scan.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/code_page_conversion.h"

namespace vorn {

bool StringStore::add(std::uint64_t offset, int kind, int length, std::string_view text) {
  if (strings_.size() >= max_strings) return false;
  text = text.substr(0, max_string_text);
  // Each text needs its size plus a terminator; chunk_used_ starting at chunk_size makes the first
  // add allocate. A text of at most 1,025 bytes always fits in a fresh chunk, and filled chunks
  // never move, so earlier text pointers stay valid.
  if (chunk_used_ + text.size() + 1 > chunk_size) {
    chunks_.push_back(std::make_unique<char[]>(chunk_size));
    chunk_used_ = 0;
  }
  char* place = chunks_.back().get() + chunk_used_;
  std::memcpy(place, text.data(), text.size());
  place[text.size()] = '\0';
  chunk_used_ += text.size() + 1;
  // The passes run one after another, so a later pass's lower offset marks the store for sorting.
  if (!strings_.empty() && offset < strings_.back().offset) needs_sorting_ = true;
  strings_.push_back(FoundString{offset, kind, length, place, static_cast<std::uint16_t>(text.size())});
  return true;
}

void StringStore::clear() {
  strings_.clear();
  strings_.shrink_to_fit();
  chunks_.clear();
  // Set to chunk_size so that the next add opens a new chunk.
  chunk_used_ = chunk_size;
  needs_sorting_ = false;
}

std::vector<std::uint32_t> StringStore::in_offset_order() const {
  std::vector<std::uint32_t> order(strings_.size());
  std::iota(order.begin(), order.end(), 0u);
  if (needs_sorting_) {
    // The stable sort keeps the adding order for equal offsets, so a single-byte string stays
    // before a UTF-16 string at the same offset.
    std::ranges::stable_sort(order, {}, [this](std::uint32_t index) { return strings_[index].offset; });
  }
  return order;
}

StringScanner::StringScanner(StringStore& store, int kind, int min_length, const std::array<bool, 256>& members,
                             const std::array<std::uint8_t, 256>* display, std::uint32_t code_page)
    : store_(store), kind_(kind), min_length_(min_length), members_(members), display_(display), code_page_(code_page) {
  characters_.reserve(scan_piece_size + 1);
  pending_text_.reserve(max_string_text);
}

bool StringScanner::store(std::uint64_t offset, int length, std::string_view text) {
  // full_ is never cleared, so scan_piece refuses every later piece of the pass.
  if (!store_.add(offset, kind_, length, text)) full_ = true;
  return !full_;
}

// A run that reached the end of the last piece goes on with the members this piece starts
// with; it stays pending when they fill this piece too.
void StringScanner::continue_pending(std::string_view characters, std::size_t& index) {
  const std::size_t count = characters.size();
  while (index < count && members_[static_cast<std::uint8_t>(characters[index])]) ++index;
  // The text is capped at max_string_text, while pending_length_ counts every character: a run of
  // 1,500 keeps 1,024 characters and a length of 1,500.
  const std::size_t room = max_string_text - pending_text_.size();
  pending_text_.append(characters.substr(0, std::min(index, room)));
  pending_length_ += static_cast<int>(index);
  if (index == count) return;
  pending_ = false;
  // A zero character ending the run adds one to the length checked against the minimum.
  const int length = pending_length_ + (characters[index] == '\0' ? 1 : 0);
  if (length >= min_length_) store(pending_offset_, length, pending_text_);
}

bool StringScanner::scan_piece(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
  if (full_) return false;
  const bool wide = kind_ != string_kind::ansi;
  const std::size_t count = wide ? bytes.size() / 2 : bytes.size();
  // One extra slot holds a zero after the characters.
  characters_.resize(count + 1);
  char* out = characters_.data();
  if (wide) {
    // UTF-16 takes two bytes per character, so an odd trailing byte is left out.
    to_narrow(bytes, code_page_, out);
  } else if (display_ != nullptr) {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<char>((*display_)[bytes[i]]);
  } else {
    std::memcpy(out, bytes.data(), count);
  }
  out[count] = '\0';
  const std::string_view characters(out, count);
  // A character stands for two bytes in the UTF-16 passes, which the offsets of runs must follow.
  const std::uint64_t step = wide ? 2 : 1;

  std::size_t index = 0;
  if (pending_) continue_pending(characters, index);
  while (index < count && !full_) {
    while (index < count && !members_[static_cast<std::uint8_t>(out[index])]) ++index;
    if (index == count) break;
    const std::size_t start = index;
    while (index < count && members_[static_cast<std::uint8_t>(out[index])]) ++index;
    const std::size_t run = index - start;
    const std::uint64_t run_offset = offset + start * step;
    // A run that touches the end of the piece cannot be judged yet, so it is kept pending.
    if (index == count) {
      pending_ = true;
      pending_offset_ = run_offset;
      pending_length_ = static_cast<int>(run);
      pending_text_.assign(characters.substr(start, std::min(run, max_string_text)));
      break;
    }
    // With a minimum of 4, "abc" ended by a zero counts 4 and is stored, while "abc " counts 3 and
    // is not.
    const int length = static_cast<int>(run) + (out[index] == '\0' ? 1 : 0);
    if (length >= min_length_) store(run_offset, length, characters.substr(start, run));
  }
  return !full_;
}

bool StringScanner::zeros_follow() {
  // The hole supplies the zero that ends the run, hence the extra one.
  if (pending_ && !full_ && pending_length_ + 1 >= min_length_) store(pending_offset_, pending_length_ + 1, pending_text_);
  pending_ = false;
  return !full_;
}

bool StringScanner::finish() {
  // At the end of the range no zero follows, so the run counts only its own characters.
  if (pending_ && !full_ && pending_length_ >= min_length_) store(pending_offset_, pending_length_, pending_text_);
  pending_ = false;
  return !full_;
}

}  // namespace vorn
