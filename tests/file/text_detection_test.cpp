/*
 * Tests the text, UTF-16 and line-feed detectors on byte vectors built by two helpers, one copying
 * narrow text and one laying out UTF-16 little-endian. Each test probes a limit of its detector:
 * the scanned length, the mark and control checks, and the line-feed window.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "file/text_detection.h"

namespace vorn {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Each unit goes low byte first after an optional FF FE mark, so u"A" becomes 41 00.
std::vector<std::uint8_t> utf16le(std::u16string_view text, bool byte_order_mark = false) {
  std::vector<std::uint8_t> bytes;
  if (byte_order_mark) bytes = {0xFF, 0xFE};
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

TEST(TextDetection, TextMeansNoByteBelowEightInTheFirst1024) {
  EXPECT_TRUE(looks_like_text(bytes_of("plain text\r\n\twith tabs")));
  EXPECT_FALSE(looks_like_text({}));
  // The 0x00 and 0x03 bytes are below eight, so this header counts as binary.
  EXPECT_FALSE(looks_like_text(bytes_of(std::string_view("MZ\x90\x00\x03", 5))));
  std::vector<std::uint8_t> late_binary(1024, 'a');
  late_binary.push_back(0);
  // The zero sits at index 1024, one past the scanned range.
  EXPECT_TRUE(looks_like_text(late_binary)) << "only the first 1024 bytes are tested";
}

TEST(TextDetection, Utf16NeedsAllThreeTests) {
  EXPECT_TRUE(looks_like_utf16(utf16le(u"Hello, world\r\n")));
  EXPECT_TRUE(looks_like_utf16(utf16le(u"\u041F\u0440\u0438\u0432\u0435\u0442", true))) << "Cyrillic after a byte-order mark";
  EXPECT_FALSE(looks_like_utf16(utf16le(u"\u041F\u0440\u0438\u0432\u0435\u0442"))) << "no zero high bytes, no mark";
  EXPECT_FALSE(looks_like_utf16(utf16le(u"abc\u0001def"))) << "a control character";
  EXPECT_FALSE(looks_like_utf16(utf16le(u"abc\xDC00"))) << "a lone low surrogate";
  EXPECT_FALSE(looks_like_utf16(bytes_of("ab\0cd"))) << "odd length";
  EXPECT_FALSE(looks_like_utf16(std::vector<std::uint8_t>(64, 0))) << "zeros are not text";
}

TEST(TextDetection, LineFeedIsTheFirstOneInTheFirst295Bytes) {
  struct Case {
    std::string_view text;
    LineFeed expected;
  };
  // The CR lands at index 295, just outside the window, so the cr_lf default holds.
  const std::string late_cr = std::string(295, 'x') + "\r";
  for (const Case& c : {Case{"a\r\nb\nc", LineFeed::cr_lf}, Case{"a\rb\r\n", LineFeed::cr},
                        Case{"a\nb\r\n", LineFeed::lf}, Case{"no line feed", LineFeed::cr_lf},
                        Case{"ends with cr\r", LineFeed::cr}, Case{late_cr, LineFeed::cr_lf}}) {
    EXPECT_EQ(detect_line_feed(bytes_of(c.text)), c.expected) << c.text;
  }
  // With 294 x's the CR is at index 294, the last scanned byte, and the LF after it still makes
  // the pair cr_lf.
  EXPECT_EQ(detect_line_feed(bytes_of(std::string(294, 'x') + "\r\n")), LineFeed::cr_lf)
      << "a CR on the last scanned byte still looks at the byte after it";
}

}  // namespace
}  // namespace vorn
