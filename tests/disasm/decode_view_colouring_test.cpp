/*
 * Tests of colour_decode_line and highlight_decode_line, which set per-character attributes for
 * one decode-view line: a left part holding an offset or a name, then the instruction text from a
 * fixed mnemonic column. colour() pads the left part to that column, starts every attribute at the
 * normal 0x1B and colours the line. It then maps attributes back to letters, so each expected
 * colouring is a string aligned with the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disasm/decode_colouring.h"

namespace vorn {
namespace {

// The mnemonic column; colour() pads the left part to it.
constexpr int column = 12;

// One letter per character: . normal/mnemonic, n number, M memory or size mark, N name,
// r register, q quoted characters, R ret, l label.
std::string colour_letters(const std::vector<std::uint8_t>& attributes) {
  std::string letters;
  for (const std::uint8_t attribute : attributes) {
    switch (attribute) {
      case 0x1B: letters += '.'; break;
      case 0x1A: letters += 'n'; break;
      case 0x1D: letters += 'M'; break;
      case 0x1E: letters += 'N'; break;
      case 0x17: letters += 'r'; break;
      case 0x1F: letters += 'q'; break;
      case 0x13: letters += 'R'; break;
      case 0x16: letters += 'l'; break;
      default: letters += '?'; break;
    }
  }
  return letters;
}

// The colours of `left` (from column 0) and `instruction` (at the mnemonic column), from the
// mnemonic column on, and those of the left part when it matters.
struct Coloured {
  std::string left;
  std::string instruction;
};

Coloured colour(const std::string& left, const std::string& instruction) {
  std::string text = left;
  // resize also cuts a left part longer than the column, so the instruction always starts at
  // column 12.
  text.resize(column, ' ');
  text += instruction;
  // Every character starts normal, so one the colouring leaves alone reads as '.'.
  std::vector<std::uint8_t> attributes(text.size(), 0x1B);
  colour_decode_line(text, attributes, column);
  const std::string letters = colour_letters(attributes);
  return {letters.substr(0, column), letters.substr(column)};
}

struct Case {
  const char* instruction;
  const char* colours;
};

TEST(DecodeViewColouring, OperandKinds) {
  // The mnemonic stays normal except for returns. eaxy is not a register and reads as a name.
  // After ';' only quoted characters are coloured. The l marks the digit after the arrow of --,
  // and --X has no such digit.
  const Case cases[] = {
      {"mov         eax,[ebp][-4]", "............rrr.MMMMMMMMM"},
      {"mov         b,[eax],5", "............MMMMMMM.n"},
      {"mov         eax,[ebx][esi]*4[8]", "............rrr.MMMMMMMMMMMMMMM"},
      {"lea         eax,[ebx][Table]", "............rrr.MMMMMMNNNNNM"},
      {"mov         eaxy,ax", "............NNNN.rr"},
      {"jmpf        0001B:000401000", "............nnnnnnnnnnnnnnn"},
      {"mov         ax,es:[bx][si]", "............rr.MMMMMMMMMMM"},
      {"fld         st(1)", "............rrrrr"},
      {"push        00000001`00000000", "............nnnnnnnnnnnnnnnnn"},
      {"retn        8", "RRRR........n"},
      {"iret", "RRRR"},
      {"rep movsb", "........."},
      {"mov         eax,041424344 ;'ABCD'", "............rrr.nnnnnnnnn..qqqqqq"},
      {"call        00401000 --\x19" "1", "............nnnnnnnn....l"},
      {"mov         eax,00402000 ;'text' --\x18" "A", "............rrr.nnnnnnnn..qqqqqq....l"},
      {"call        Start --\x18" "2", "............NNNNN....l"},
      {"jmp         00401000 --X", "............nnnnnnnn...."},
      {"nop ;a comment 12", "................."},
      {"mov         ax,<a b>,cx", "............rr.......rr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colour("", c.instruction).instruction, c.colours) << c.instruction;
  }
}

TEST(DecodeViewColouring, ANameInTheFirstColumnButNotAnOffset) {
  // A name in the left part is coloured except for its colon, while an offset, with or without a
  // leading dot, is not.
  EXPECT_EQ(colour(" Start:", "nop").left, ".NNNNN......");
  EXPECT_EQ(colour(" 00401000:", "nop").left, "............");
  EXPECT_EQ(colour(" .00401000:", "nop").left, "............");
}

TEST(DecodeViewColouring, HighlightKeepsTheForegroundFromTheMnemonicOn) {
  std::string text = " eax";
  text.resize(column, ' ');
  text += "xor         eax,eax";
  std::vector<std::uint8_t> attributes(text.size(), 0x1B);
  colour_decode_line(text, attributes, column);
  // Both eax operands match, at 12 and 16 past the mnemonic column, and the comma between them
  // stays 0x1B.
  set_decode_highlight("eax");
  highlight_decode_line(text, attributes, column);
  set_decode_highlight("");
  EXPECT_EQ(attributes[1], 0x1E) << "the left part is not searched";
  // A match keeps the register foreground 7 on background 6, so 0x17 becomes 0x67.
  EXPECT_EQ(attributes[column + 12], 0x67);
  EXPECT_EQ(attributes[column + 15], 0x1B);
  EXPECT_EQ(attributes[column + 16], 0x67);
  EXPECT_EQ(attributes[column + 18], 0x67);
  highlight_decode_line(text, attributes, column);  // an empty text highlights nothing
  EXPECT_EQ(attributes[column], 0x1B);
}

}  // namespace
}  // namespace vorn
