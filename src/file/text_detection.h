// Content tests made when a file is first opened: is it text, is it UTF-16 text, and which
// line-feed sequence does it use.
#pragma once

#include <cstdint>
#include <span>

#include "records/file_state.h"

namespace vorn {

// Text: at least one byte, and none of the first 1024 below 8.
bool looks_like_text(std::span<const std::uint8_t> bytes);

// UTF-16LE text: three tests must all pass. Most characters have a zero high byte (or the
// bytes start with the byte-order mark), no character is a control other than tab, line
// feed, form feed and carriage return, and the units pair up (even length, no lone
// surrogates).
bool looks_like_utf16(std::span<const std::uint8_t> bytes);

// UTF-8 text: the first 64 KiB of the file (`bytes` from its start, `file_size` in all) are
// well-formed UTF-8, a sequence cut at the 64 KiB edge included, and hold at least one
// character beyond ASCII.
bool looks_like_utf8_text(std::span<const std::uint8_t> bytes, std::uint64_t file_size);

// The line feed of the first 295 bytes: the first CR followed by LF gives CR/LF, a CR alone
// gives CR, an LF first gives LF, none gives CR/LF.
LineFeed detect_line_feed(std::span<const std::uint8_t> bytes);

}  // namespace vorn
