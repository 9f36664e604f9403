/*
 * Tests the UTF-8 helpers on whole and broken input. decode_utf8 and utf8_step read one character
 * at the front of a byte span, and utf8_cells gives its screen width. own_cells_in_basic_plane
 * must agree with both utf8_cells and visible_character. utf8_character_start must match a forward
 * walk, and looks_like_utf8 guesses whether a buffer is UTF-8 text. read_utf8 and visible_utf8 are
 * checked for how they treat broken bytes.
 */
#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"

namespace vorn {
namespace {

// The span views the text's own bytes, so it is valid only while the text is.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

constexpr Utf8Status valid = Utf8Status::valid;
constexpr Utf8Status invalid = Utf8Status::invalid;
constexpr Utf8Status incomplete = Utf8Status::incomplete;

TEST(Utf8Text, DecodesOneCharacterAtTheFirstByte) {
  // length is the bytes consumed: the whole character when valid, the bytes present when
  // incomplete, and the bytes before the breaking one when invalid. For example, "\xE2\x80" "A"
  // gives 2.
  struct Case {
    std::string_view what;
    std::string_view bytes;
    Utf8Status status;
    std::size_t length;
    char32_t code;  // checked for valid characters only
    int cells;
  };
  // Overlong forms, surrogates, values above U+10FFFF and a cut overlong such as "\xE0\x80" are
  // all invalid at the lead, with length 1. Only a prefix that could still become a valid
  // character is incomplete.
  const std::vector<Case> cases = {
      {"ASCII", "A", valid, 1, U'A', 1},
      {"NUL", std::string_view("\0", 1), valid, 1, 0, 1},
      {"two bytes: Cyrillic", "\xD0\x9F", valid, 2, U'П', 1},
      {"lowest two-byte", "\xC2\x80", valid, 2, 0x80, 1},
      {"three bytes: em dash", "\xE2\x80\x94", valid, 3, U'—', 1},
      {"lowest three-byte", "\xE0\xA0\x80", valid, 3, 0x800, 1},
      {"wide CJK", "\xE6\x97\xA5", valid, 3, U'日', 2},
      {"wide Hangul", "\xEA\xB0\x80", valid, 3, U'가', 2},
      {"fullwidth A", "\xEF\xBC\xA1", valid, 3, U'Ａ', 2},
      {"last before the surrogates", "\xED\x9F\xBF", valid, 3, 0xD7FF, 1},
      {"four bytes: emoji", "\xF0\x9F\x98\x80", valid, 4, 0x1F600, 2},
      {"highest code point", "\xF4\x8F\xBF\xBF", valid, 4, 0x10FFFF, 1},
      {"combining acute", "\xCC\x81", valid, 2, 0x301, 0},
      {"zero-width joiner", "\xE2\x80\x8D", valid, 3, 0x200D, 0},
      {"zero-width space", "\xE2\x80\x8B", valid, 3, 0x200B, 0},
      {"variation selector", "\xEF\xB8\x8F", valid, 3, 0xFE0F, 0},
      {"byte order mark", "\xEF\xBB\xBF", valid, 3, 0xFEFF, 0},
      {"followed by more", "\xD0\x9F" "A", valid, 2, U'П', 1},
      {"lone continuation", "\x80", invalid, 1, 0, 1},
      {"C0 lead (overlong)", "\xC0\x80", invalid, 1, 0, 1},
      {"C1 lead (overlong)", "\xC1\xBF", invalid, 1, 0, 1},
      {"overlong three-byte", "\xE0\x80\x80", invalid, 1, 0, 1},
      {"overlong four-byte", "\xF0\x80\x80\x80", invalid, 1, 0, 1},
      {"surrogate half", "\xED\xA0\x80", invalid, 1, 0, 1},
      {"above U+10FFFF", "\xF4\x90\x80\x80", invalid, 1, 0, 1},
      {"F5 lead", "\xF5\x80\x80\x80", invalid, 1, 0, 1},
      {"FF", "\xFF", invalid, 1, 0, 1},
      {"ASCII where a continuation belongs", "\xD0" "A", invalid, 1, 0, 1},
      {"broken third byte", "\xE2\x80" "A", invalid, 2, 0, 1},
      {"broken fourth byte", "\xF0\x9F\x98" "A", invalid, 3, 0, 1},
      {"cut after the lead", "\xE2", incomplete, 1, 0, 1},
      {"cut after two of three", "\xE2\x80", incomplete, 2, 0, 1},
      {"cut after three of four", "\xF0\x9F\x98", incomplete, 3, 0, 1},
      {"cut overlong is no start", "\xE0\x80", invalid, 1, 0, 1},
  };
  for (const Case& c : cases) {
    const Utf8Decoded read = decode_utf8(bytes_of(c.bytes));
    EXPECT_EQ(read.status, c.status) << c.what;
    EXPECT_EQ(read.length, c.length) << c.what;
    // utf8_step advances by one byte for anything not valid, so a walk over broken text steps
    // through every byte.
    EXPECT_EQ(utf8_step(bytes_of(c.bytes)), c.status == valid ? c.length : 1) << c.what;
    if (c.status != valid) continue;
    EXPECT_EQ(read.code, c.code) << c.what;
    // A double-width character counts 2 cells, and combining or zero-width characters count 0.
    EXPECT_EQ(utf8_cells(read.code), c.cells) << c.what;
    std::string encoded;
    // Encoding the decoded code must give back exactly the bytes that were read; substr drops the
    // trailing "A" of the "followed by more" case.
    append_utf8(encoded, c.code);
    EXPECT_EQ(encoded, c.bytes.substr(0, c.length)) << c.what << ": the code point encodes to the same bytes";
  }
}

// The table of the basic plane tells every character's cells exactly as the range searches do,
// and 0 for every one that shows as something else.
TEST(Utf8Text, TheBasicPlaneTableAgreesWithTheLooksOfEachCharacter) {
  // The expected value is utf8_cells when visible_character maps the code to itself, else 0.
  // ASSERT stops at the first mismatch rather than reporting thousands of them.
  for (char32_t code = 0; code < basic_plane_size; ++code) {
    const int own = visible_character(code) == code ? utf8_cells(code) : 0;
    ASSERT_EQ(own_cells_in_basic_plane[code], own) << std::hex << "U+" << static_cast<std::uint32_t>(code);
  }
}

// Each byte position of a text maps back to the start of its character as a forward walk in
// utf8_step strides finds it, however the bytes around it are broken.
TEST(Utf8Text, CharacterStartsAgreeWithTheForwardWalk) {
  const std::vector<std::string_view> texts = {
      "Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC",
      "\x80\x80\x80\x80\xC3\xBC",                // continuations before a character
      "\xE2\x80\xE2\x80\x94",                    // a cut sequence before a whole one
      "\xF0\x9F\x98\x80\x80\x80",                 // continuations after a whole four-byte one
      "\xE0\x80\x80\xED\xA0\x80\xF4\x90\x80\x80",  // overlong, surrogate, too large
      "a\xCC\x81\xE2\x80\x8D\xF0\x9F\x98",        // combining, joiner, cut at the end
  };
  for (const std::string_view text : texts) {
    const auto bytes = bytes_of(text);
    // start_of[i] is the start of the step that covers byte i. In "\x80\x80\x80\x80\xC3\xBC", each
    // lone continuation is its own one-byte step, and bytes 4 and 5 both map to 4.
    std::vector<std::size_t> start_of(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t step = utf8_step(bytes.subspan(at));
      for (std::size_t i = at; i < at + step; ++i) start_of[i] = at;
      at += step;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      // utf8_character_start must reach the same start from any byte, including from inside broken
      // sequences.
      EXPECT_EQ(utf8_character_start(bytes, at), start_of[at]) << testing::PrintToString(text) << " at " << at;
    }
  }
}

// The second argument says the buffer stops before the end of the file. With it set, a sequence
// cut at the end is accepted, and with it clear, the same bytes are rejected. Text must also hold
// at least one non-ASCII character, so empty or pure-ASCII input is not UTF-8.
TEST(Utf8Text, TextIsUtf8WhenWellFormedWithACharacterBeyondAscii) {
  struct Case {
    std::string_view what;
    std::string bytes;
    bool cut;
    bool utf8;
  };
  // The letter and the fault sit after 100 ASCII bytes, showing that the check reads past a long
  // ASCII prefix.
  const std::string long_ascii(100, 'x');
  const std::string late_letter = long_ascii + "\xC3\xBC" + long_ascii;
  const std::string late_fault = late_letter + "\xC3";
  const std::vector<Case> cases = {
      {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", false, true},
      {"ASCII only", long_ascii, false, false},
      {"empty", "", true, false},
      {"a letter after long ASCII", late_letter, false, true},
      {"Latin-1 byte", "Gr\xFC\xDF" "e", false, false},
      {"CP866 text", "\x8F\xE0\xA8\xA2\xA5\xE2", false, false},
      {"overlong", "a\xC0\xAF", false, false},
      {"surrogate", "a\xED\xA0\x80", false, false},
      {"cut at the edge", "\xC3\xBC" "ab\xE6\x97", true, true},
      {"cut at the end of the file", "\xC3\xBC" "ab\xE6\x97", false, false},
      {"ASCII then a cut lead at the edge", "abcdefghij\xE6", true, true},
      {"a fault far in", late_fault + "x", false, false},
      {"a fault cut at the edge", late_fault, true, true},
  };
  // The reason for each failure is printed from the case's own description.
  for (const Case& c : cases) EXPECT_EQ(looks_like_utf8(bytes_of(c.bytes), c.cut), c.utf8) << c.what;
}

// read_utf8 gives length 0 for a cut sequence, meaning wait for more bytes, and for a broken one
// it skips up to the byte that breaks it. visible_utf8 turns both the combining mark after 'a' and
// the lone 0xFF into U+FFFD.
TEST(Utf8Text, SystemTextReadsInvalidBytesAsBefore) {
  EXPECT_EQ(read_utf8("\xD0\x9F").code, 0x41F);
  EXPECT_EQ(read_utf8("\xE2\x80").length, 0u) << "cut: wait for more";
  EXPECT_EQ(read_utf8("\xF0\x9F\x98" "A").length, 3u) << "skip up to the byte that breaks it";
  EXPECT_EQ(visible_utf8("a\xCC\x81\xFF"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vorn
