/*
 * Holds the content tests made on a file's first bytes. The text, line-feed and UTF-8 tests look
 * only at a leading slice of 1024, 295 or 64 KiB bytes. The UTF-16 tests read every byte as
 * little-endian pairs.
 */
#include "file/text_detection.h"

#include <algorithm>

#include "platform/utf8_text.h"

namespace vorn {
namespace {

constexpr std::size_t text_test_length = 1024;
constexpr std::size_t line_feed_scan_length = 295;
constexpr std::size_t utf8_test_length = 64 * 1024;

std::uint16_t unit_at(std::span<const std::uint8_t> bytes, std::size_t index) {
  // Low byte first: the bytes 0x41 0x00 give the unit 0x0041.
  return static_cast<std::uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

bool starts_with_byte_order_mark(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

bool mostly_zero_high_bytes(std::span<const std::uint8_t> bytes) {
  const std::size_t units = bytes.size() / 2;
  std::size_t zero_high = 0;
  for (std::size_t i = 0; i < units; ++i) zero_high += bytes[2 * i + 1] == 0;
  // At least half: with 3 units, 2 zero high bytes pass (4 >= 3) and 1 fails (2 < 3).
  return 2 * zero_high >= units;
}

bool is_allowed_control(std::uint16_t unit) {
  return unit == '\t' || unit == '\n' || unit == '\f' || unit == '\r';
}

bool free_of_controls(std::span<const std::uint8_t> bytes) {
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t unit = unit_at(bytes, i);
    if (unit < 0x20 && !is_allowed_control(unit)) return false;
  }
  return true;
}

bool units_pair_up(std::span<const std::uint8_t> bytes) {
  if (bytes.size() % 2 != 0) return false;
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const std::uint16_t unit = unit_at(bytes, i);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A high surrogate as the last unit has no partner; otherwise the next unit is taken as its
      // low half and skipped.
      if (i + 1 >= units) return false;
      const std::uint16_t low = unit_at(bytes, ++i);
      if (low < 0xDC00 || low > 0xDFFF) return false;
    }
  }
  return true;
}

}  // namespace

bool looks_like_text(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return false;
  const auto head = bytes.first(std::min(bytes.size(), text_test_length));
  return std::none_of(head.begin(), head.end(), [](std::uint8_t byte) { return byte < 8; });
}

bool looks_like_utf16(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return false;
  return (starts_with_byte_order_mark(bytes) || mostly_zero_high_bytes(bytes)) &&
         free_of_controls(bytes) && units_pair_up(bytes);
}

LineFeed detect_line_feed(std::span<const std::uint8_t> bytes) {
  const std::size_t scanned = std::min(bytes.size(), line_feed_scan_length);
  for (std::size_t i = 0; i < scanned; ++i) {
    if (bytes[i] == '\n') return LineFeed::lf;
    if (bytes[i] == '\r') {
      // A CR may look one byte past the 295 scanned, but a CR at the very end of `bytes` counts as
      // CR alone.
      return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? LineFeed::cr_lf : LineFeed::cr;
    }
  }
  return LineFeed::cr_lf;
}

bool looks_like_utf8_text(std::span<const std::uint8_t> bytes, std::uint64_t file_size) {
  const auto tested = bytes.first(std::min(bytes.size(), utf8_test_length));
  // The flag is true whenever the slice ends before the file does, say 64 KiB tested of a 100 KiB
  // file, so a sequence cut at the slice's end is not held against it.
  return looks_like_utf8(tested, tested.size() < file_size);
}

}  // namespace vorn
