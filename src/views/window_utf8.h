// UTF-8 characters read straight out of the buffer window, for the views that draw them: the
// character at an offset and the start of the character that holds a byte. A character that
// the end of the file or of the window cuts short counts as broken.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "file/buffer_window.h"
#include "file/file_context.h"
#include "platform/utf8_text.h"
#include "records/file_ring.h"

namespace vorn {

struct WindowUtf8 {
  const std::uint8_t* window = buffer_window.bytes.data();
  std::uint64_t window_start = current_file().buffer_start;
  std::uint64_t end = std::min(current_file().buffer_end, file_context.file_size);  // past the last byte read

  // The bytes from `offset` to the end; nothing outside the window.
  // Inline: the Text view reads every character of a page through these.
  [[gnu::always_inline]] std::span<const std::uint8_t> bytes_from(std::uint64_t offset) const {
    if (offset < window_start || offset >= end) return {};
    return {window + (offset - window_start), static_cast<std::size_t>(end - offset)};
  }
  [[gnu::always_inline]] Utf8Decoded character_at(std::uint64_t offset) const {
    const std::span<const std::uint8_t> bytes = bytes_from(offset);
    if (bytes.empty()) return {};
    const Utf8Decoded read = decode_utf8(bytes.first(std::min(bytes.size(), longest_utf8_sequence)));
    return read.status == Utf8Status::incomplete ? Utf8Decoded{} : read;
  }
  // The bytes the character at `offset` takes: its length, or 1 for a broken byte.
  std::uint64_t step(std::uint64_t offset) const {
    const Utf8Decoded read = character_at(offset);
    return read.valid() ? read.length : 1;
  }
  [[gnu::always_inline]] std::uint64_t character_start(std::uint64_t offset) const {
    const std::span<const std::uint8_t> bytes = bytes_from(offset);
    if (bytes.empty()) return offset;
    const std::uint64_t back = std::min<std::uint64_t>(offset - window_start, longest_utf8_sequence - 1);
    const std::span<const std::uint8_t> around(bytes.data() - back, bytes.size() + back);
    return offset - back + utf8_character_start(around, static_cast<std::size_t>(back));
  }
};

// The colours that mark what is no character of its own, on the background of `text_colour`:
// a broken byte (light red) and the later bytes of a character in the Hex view (dark grey).
inline std::uint8_t broken_byte_colour(std::uint8_t text_colour) {
  return static_cast<std::uint8_t>((text_colour & 0xF0) | 0x0C);
}
inline std::uint8_t quiet_colour(std::uint8_t text_colour) { return static_cast<std::uint8_t>((text_colour & 0xF0) | 0x08); }

}  // namespace vorn
