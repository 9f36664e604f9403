/*
 * Checks the CP866 tables in both directions and the UTF-8 encoder. The upper half of the forward
 * table is compared with the C library's iconv converter, and the control bytes are checked
 * against chosen glyphs. Every byte must round-trip through the reverse map, and characters CP866
 * lacks must come back as -1.
 */
#include "platform/cp866_unicode.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

namespace vorn {
namespace {

// The upper half must agree with the C library's own CP866 converter.
char32_t iconv_cp866(std::uint8_t byte) {
  // Opens a fresh converter for each byte. If this fails, it is flagged through EXPECT_NE rather
  // than stopping the test, so the comparison then fails on a zero result.
  iconv_t converter = iconv_open("UTF-32LE", "CP866");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));
  char in = static_cast<char>(byte);
  unsigned char out[4] = {};
  char* in_ptr = &in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  // Converts one input byte into at most four output bytes. The return value is not checked, so a
  // failed conversion leaves `out` all zero.
  iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(converter);
  // UTF-32LE puts the lowest byte first, so each byte is shifted up by its position.
  return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

TEST(Cp866Unicode, UpperHalfMatchesTheSystemConverter) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    EXPECT_EQ(cp866_to_unicode(static_cast<std::uint8_t>(byte)), iconv_cp866(static_cast<std::uint8_t>(byte)))
        << "byte " << byte;
  }
}

TEST(Cp866Unicode, ControlBytesShowPcGlyphs) {
  struct Case {
    std::uint8_t byte;
    char32_t code;
  };
  for (const Case& c : {Case{0x00, U' '}, Case{0x01, U'☺'}, Case{0x10, U'►'}, Case{0x1B, U'←'},
                        Case{0x1F, U'▼'}, Case{0x7F, U'⌂'}, Case{'A', U'A'}, Case{0xB0, U'░'}}) {
    EXPECT_EQ(cp866_to_unicode(c.byte), c.code) << int(c.byte);
  }
}

TEST(Cp866Unicode, EveryShownCharacterMapsBackToItsByte) {
  // Starts at 1 because byte 0 shows as a space, the same glyph as byte 0x20, so that glyph can
  // map back to only one byte.
  for (int byte = 1; byte <= 0xFF; ++byte) {
    EXPECT_EQ(unicode_to_cp866(cp866_to_unicode(static_cast<std::uint8_t>(byte))), byte);
  }
}

TEST(Cp866Unicode, ReverseMapKeepsAsciiAndRejectsWhatCp866Lacks) {
  EXPECT_EQ(unicode_to_cp866(U'\x1b'), 0x1B);
  EXPECT_EQ(unicode_to_cp866(U'~'), '~');
  // 0x110000 is one past the last Unicode code point, so it tests the range check rather than a
  // table miss.
  for (const char32_t missing : {U'é', U'€', U'中', U'😀', char32_t{0x110000}}) {
    EXPECT_EQ(unicode_to_cp866(missing), -1) << static_cast<std::uint32_t>(missing);
  }
}

TEST(Cp866Unicode, Utf8Encoding) {
  struct Case {
    char32_t code;
    std::string utf8;
  };
  // 0xD800 is a surrogate, which UTF-8 cannot carry, so it is written as U+FFFD.
  for (const Case& c : {Case{U'a', "a"}, Case{U'Ж', "\xD0\x96"}, Case{U'═', "\xE2\x95\x90"},
                        Case{U'😀', "\xF0\x9F\x98\x80"}, Case{char32_t{0xD800}, "\xEF\xBF\xBD"}}) {
    std::string out;
    append_utf8(out, c.code);
    EXPECT_EQ(out, c.utf8);
  }
  EXPECT_EQ(cp866_to_utf8("\x01 \x80\xCD"), "\xE2\x98\xBA \xD0\x90\xE2\x95\x90");
}

}  // namespace
}  // namespace vorn
