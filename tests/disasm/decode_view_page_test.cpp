#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "view_services/annotation_hooks.h"
#include "records/file_ring.h"
#include "disasm/decode_image_hooks.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// A row without the position bar's cell in column 0 (one UTF-8 character of 3 bytes).
std::string view_row(const HeadlessRun& run, int row) {
  const std::string& text = run.rows.at(static_cast<std::size_t>(row));
  return text.size() > 3 ? text.substr(3) : std::string{};
}

// The attributes of `count` screen cells from `column` as letters: . normal, n number,
// M memory, N name, r register, q quoted characters, R ret, l label, c cursor.
std::string colours(const HeadlessRun& run, int row, int column, int count) {
  const std::string& hex = run.attributes.at(static_cast<std::size_t>(row));
  std::string letters;
  for (int i = column; i < column + count; ++i) {
    const std::string attribute = hex.substr(static_cast<std::size_t>(2 * i), 2);
    const char* names[][2] = {{"1B", "."}, {"1A", "n"}, {"1D", "M"}, {"1E", "N"}, {"17", "r"},
                              {"1F", "q"}, {"13", "R"}, {"16", "l"}, {"71", "c"}};
    char letter = '?';
    for (const auto& name : names) {
      if (attribute == name[0]) letter = name[1][0];
    }
    letters += letter;
  }
  return letters;
}

// A key script and what it should lead to.
struct KeyCase {
  const char* keys;
  const char* expected;
};

// Screen column of the instruction text with the full bytes column: 1 + 8 + 5 + 30.
constexpr int text_column = 44;

class DecodeViewTest : public ::testing::Test {
 protected:
  // Opens `bytes` and switches to the Decode view (new files open as Text).
  HeadlessRun decode(const std::vector<std::uint8_t>& bytes, std::string_view keys = "",
                     ConsoleSize size = {80, 25}) {
    const std::string file = dir.write("code", bytes);
    return run_headless({file}, "Enter Enter " + std::string(keys), size);
  }
  testing::TempDir dir;
};

const std::vector<std::uint8_t> code16 = {
    0xB8, 0x34, 0x12,  // mov ax,01234
    0x8B, 0x46, 0xFC,  // mov ax,[bp][-4]
    0x26, 0x89, 0x07,  // mov es:[bx],ax
    0xE8, 0x02, 0x00,  // call 0000000E
    0xEB, 0xFE,        // jmps 0000000C
    0xC3,              // ret
    0xF3, 0xA4,        // rep movsb
};

TEST_F(DecodeViewTest, ASixteenBitPage) {
  const HeadlessRun run = decode(code16);
  const std::vector<std::string> lines = {
      "  00000000: B83412                         mov         ax,01234 ;'\u2195" "4'",
      "  00000003: 8B46FC                         mov         ax,[bp][-4]",
      "  00000006: 268907                         mov         es:[bx],ax",
      "  00000009: E80200                         call        0000000E --\u21931",
      "  0000000C: EBFE                           jmps        0000000C --\u21912          2",
      "  0000000E: C3                             ret                                1",
      "  0000000F: F3A4                           rep movsb",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(view_row(run, static_cast<int>(1 + i)), lines[i]);
  EXPECT_EQ(view_row(run, 8), "");
  EXPECT_NE(run.rows[0].find("a16"), std::string::npos) << "automatic width, 16 bits";

  EXPECT_EQ(colours(run, 1, 12, 8), ".cc.....") << "the cursor on the first byte only";
  EXPECT_EQ(colours(run, 1, text_column, 26), "............rr.nnnnn..qqqq");
  EXPECT_EQ(colours(run, 2, text_column, 23), "............rr.MMMMMMMM");
  EXPECT_EQ(colours(run, 3, text_column, 22), "............MMMMMMM.rr");
  EXPECT_EQ(colours(run, 4, text_column, 25), "............nnnnnnnn....l");
  EXPECT_EQ(colours(run, 6, text_column, 3), "RRR");
}

const std::vector<std::uint8_t> code32 = {
    0x55,                          // push ebp
    0x8B, 0x45, 0xFC,              // mov eax,[ebp][-4]
    0xC6, 0x00, 0x05,              // mov b,[eax],5
    0xB8, 0x44, 0x43, 0x42, 0x41,  // mov eax,041424344 ;'ABCD'
    0x0F, 0x20, 0xC8,              // mov eax,CR1
    0x8B, 0x04, 0xB3,              // mov eax,[ebx][esi]*4
    0xE8, 0x00, 0x00, 0x00, 0x00,  // call 00000017
    0xC2, 0x08, 0x00,              // retn 8
};

TEST_F(DecodeViewTest, AThirtyTwoBitPage) {
  const HeadlessRun run = decode(code32, "Ctrl-F1");
  const std::vector<std::string> lines = {
      "  00000000: 55                             push        ebp",
      "  00000001: 8B45FC                         mov         eax,[ebp][-4]",
      "  00000004: C60005                         mov         b,[eax],5",
      "  00000007: B844434241                     mov         eax,041424344 ;'ABCD'",
      "  0000000C: 0F20C8                         mov         eax,CR1",
      "  0000000F: 8B04B3                         mov         eax,[ebx][esi]*4",
      "  00000012: E800000000                     call        00000017 --\u21931",
      "  00000017: C20800                         ret         8                      1",
  };
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(view_row(run, static_cast<int>(1 + i)), lines[i]);
  EXPECT_NE(run.rows[0].find(" 32"), std::string::npos) << "Ctrl-F1 switched the automatic width off";
  EXPECT_EQ(colours(run, 2, text_column, 25), "............rrr.MMMMMMMMM");
  EXPECT_EQ(colours(run, 3, text_column, 21), "............MMMMMMM.n");
  EXPECT_EQ(colours(run, 4, text_column, 33), "............rrr.nnnnnnnnn..qqqqqq");
  EXPECT_EQ(colours(run, 5, text_column, 19), "............rrr.rrr");
  EXPECT_EQ(colours(run, 6, text_column, 28), "............rrr.MMMMMMMMMMMM");
  EXPECT_EQ(colours(run, 8, text_column, 13), "RRR.........n");
}

// What the status line's view detail shows after Ctrl-F1 pressed n times in a row.
TEST_F(DecodeViewTest, EveryFourthCtrlF1SwitchesTheAutomaticWidthOn) {
  const KeyCase cases[] = {
      {"", "a16"},
      {"Ctrl-F1", " 32"},
      {"Ctrl-F1 Ctrl-F1", " 64"},
      {"Ctrl-F1 Ctrl-F1 Ctrl-F1", " 16"},
      {"Ctrl-F1 Ctrl-F1 Ctrl-F1 Ctrl-F1", "a16"},
      {"Ctrl-F1 Ctrl-F1 Ctrl-F1 Ctrl-F1 Ctrl-F1", " 32"},
      {"Ctrl-F1 Ctrl-F1 Ctrl-F1 Down Ctrl-F1", " 32"},
      {"Ctrl-F1 Ctrl-F1 Ctrl-F1 Down Ctrl-F1 Ctrl-F1 Ctrl-F1 Ctrl-F1", "a16"},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = decode(code16, c.keys);
    EXPECT_NE(run.rows[0].find(std::string(c.expected) + "     0000"), std::string::npos) << c.keys << ": " << run.rows[0];
  }
}

// The same bytes listed at each width: REX prefixes, r8 and RIP-relative operands only in
// 64-bit code, whose target is a jump label like a branch target's.
TEST_F(DecodeViewTest, EachWidthListsTheBytesItsWay) {
  const std::vector<std::uint8_t> code = {0x41, 0x8B, 0x00, 0x48, 0x8B, 0x05, 0x01, 0x00, 0x00, 0x00, 0x90, 0x90};
  const KeyCase cases[] = {
      {"", "inc         cx"},
      {"Ctrl-F1", "inc         ecx"},
      {"Ctrl-F1 Ctrl-F1", "mov         eax,[r8]"},
  };
  for (const auto& c : cases) EXPECT_EQ(view_row(decode(code, c.keys), 1).substr(text_column - 1), c.expected) << c.keys;
  const HeadlessRun run = decode(code, "Ctrl-F1 Ctrl-F1", {100, 25});
  EXPECT_EQ(view_row(run, 2).substr(text_column - 1), "mov         rax,[rip][1] ;0000000B --\u21931");
  EXPECT_EQ(colours(run, 2, text_column + 12, 13), "rrr.MMMMMMMM.");
}

// The bytes column is 0..15 wide; the instruction text moves with it.
TEST_F(DecodeViewTest, BytesColumnWidths) {
  const KeyCase cases[] = {
      {"Ctrl-Left", "  00000000: B83412                       mov         ax,01234 ;'\u2195" "4'"},
      {"Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left "
       "Ctrl-Left Ctrl-Left",
       "  00000000: B834 mov         ax,01234 ;'\u2195" "4'"},
      {"Ctrl-Right Ctrl-Right", "  00000000: B8 mov         ax,01234 ;'\u2195" "4'"},
      {"Ctrl-Right", "  00000000:  mov         ax,01234 ;'\u2195" "4'"},
  };
  for (const auto& c : cases) EXPECT_EQ(view_row(decode(code16, c.keys), 1), c.expected) << c.keys;
}

TEST_F(DecodeViewTest, WithoutBytesTheArrowsScroll) {
  HeadlessRun run = decode(code16, "Ctrl-Right Down Down Right Left");
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  00000006:");
  EXPECT_EQ(current_file().cursor_offset, 6u);
  run = decode(code16, "Ctrl-Right Down Down Up");
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  00000003:");
}

TEST_F(DecodeViewTest, TheByteCursorWalksTheShownBytes) {
  const struct {
    const char* keys;
    std::uint64_t cursor;
  } cases[] = {
      {"Right Right Right", 3},             // past a line's bytes to the next line
      {"Down Left", 2},                     // back to the last byte of the line before
      {"Down Down Up", 3},
      {"Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left Ctrl-Left "
       "Ctrl-Left Ctrl-Left Ctrl-Left Right",
       3},                                  // one byte shown per line
      {"Left Up PgUp Ctrl-PgUp", 0},        // nothing above offset 0
      {"PgDn", 15},                         // the last line of a short file
      {"PgDn Right Right Right", 16},       // not past the last byte
  };
  for (const auto& c : cases) {
    const HeadlessRun run = decode(code16, c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor) << c.keys;
    EXPECT_EQ(view_row(run, 1).substr(0, 11), "  00000000:") << c.keys;
  }
}

// Decoding starts where the top is: "/" at a byte inside an instruction starts the listing
// there, and backing up from it decodes forward from earlier bytes, which re-synchronises.
TEST_F(DecodeViewTest, SlashStartsAtTheCursorAndBackingUpResynchronises) {
  const std::vector<std::uint8_t> bytes = {0xB8, 0x90, 0x90, 0x90, 0x90, 0x40};
  HeadlessRun run = decode(bytes, "Down Left /");
  EXPECT_EQ(view_row(run, 1), "  00000002: 909090                         nop");
  EXPECT_EQ(view_row(run, 2), "  00000005: 40                             inc         ax");
  run = decode(bytes, "Down Left / Up");
  EXPECT_EQ(view_row(run, 1), "  00000000: B89090                         mov         ax,09090 ;'\u0420\u0420'");
  EXPECT_EQ(view_row(run, 2), "  00000003: 9090                           nop");
}

TEST_F(DecodeViewTest, AFileShorterThanOneInstruction) {
  const HeadlessRun run = decode({0xB8, 0x44});
  EXPECT_EQ(view_row(run, 1), "  00000000: B844                           mov         ax,00044 ;' D'");
  EXPECT_EQ(view_row(run, 2), "");
}

TEST_F(DecodeViewTest, AnEmptyFileShowsTheCursorLineOnly) {
  const HeadlessRun run = decode({}, "Down PgDn Right Up");
  EXPECT_EQ(view_row(run, 1), "  00000000:");
  EXPECT_EQ(view_row(run, 2), "");
}

TEST_F(DecodeViewTest, PagingThroughRandomBytesKeepsThePageFull) {
  std::vector<std::uint8_t> bytes(4096);
  std::uint32_t seed = 12345;
  for (std::uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  const HeadlessRun run = decode(bytes, "PgDn PgDn PgDn PgUp Ctrl-End PgUp Ctrl-PgUp Ctrl-PgDn");
  EXPECT_FALSE(run.ended);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(view_row(run, row).substr(10, 1), ":") << row;
}

TEST_F(DecodeViewTest, OffsetsAboveFourGibibytes) {
  const std::string file = dir.sparse("big", (std::uint64_t{5} << 30) + 3);
  const HeadlessRun run = run_headless({file}, "Enter Enter Ctrl-End", {100, 30});
  EXPECT_EQ(view_row(run, 28), "  00000001`40000002: 00                             add         [bx][si],al");
  EXPECT_EQ(view_row(run, 27), "  00000001`40000000: 0000                           add         [bx][si],al");
  EXPECT_EQ(current_file().cursor_offset, (std::uint64_t{5} << 30) + 2);
}

TEST_F(DecodeViewTest, NopRunsAreOneLine) {
  const HeadlessRun run = decode(std::vector<std::uint8_t>(20, 0x90));
  EXPECT_EQ(view_row(run, 1), "  00000000: 909090909090909090909090909090 nop");
  EXPECT_EQ(view_row(run, 2), "  0000000F: 9090909090                     nop");
}

TEST_F(DecodeViewTest, AltLHighlightsTheTextInEveryLine) {
  const HeadlessRun run = decode(code32, "Ctrl-F1 Alt-L \"eax\" Enter");
  EXPECT_EQ(view_row(run, 2).substr(text_column - 1, 16), "mov         eax,");
  const std::string& attributes = run.attributes.at(2);
  EXPECT_EQ(attributes.substr(2 * (text_column + 12), 6), "676767") << "register colour on the highlight";
  EXPECT_EQ(attributes.substr(2 * (text_column + 15), 2), "1B");
  EXPECT_EQ(run.attributes.at(4).substr(2 * (text_column + 12), 6), "676767");
}

// Alt-T, Alt-I and Alt-D switch short numbers, signed immediates and signed displacements.
TEST_F(DecodeViewTest, DisplayOptionKeys) {
  const std::vector<std::uint8_t> bytes = {0x8B, 0x46, 0xF0, 0x6A, 0xF0, 0xB0, 0x05};
  const struct {
    const char* keys;
    const char* rows[3];
  } cases[] = {
      {"", {"mov         ax,[bp][-010]", "push        0F0 ;'\u0401'", "mov         al,5"}},
      {"Alt-D", {"mov         ax,[bp][0F0]", "push        0F0 ;'\u0401'", "mov         al,5"}},
      {"Alt-I", {"mov         ax,[bp][-010]", "push        -010 ;'\u0401'", "mov         al,5"}},
      {"Alt-T", {"mov         ax,[bp][-010]", "push        0F0 ;'\u0401'", "mov         al,005"}},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = decode(bytes, c.keys);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view_row(run, 1 + i).substr(text_column - 1), c.rows[i]) << c.keys;
  }
}

// A go-to puts the target half a screen of instructions below the top; Ctrl-End puts the
// last instruction on the last row.
TEST_F(DecodeViewTest, PlacementsOfGoToAndCtrlEnd) {
  const std::vector<std::uint8_t> bytes(200, 0x40);  // inc ax, one byte each
  HeadlessRun run = decode(bytes, "F5 \"64\" Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x64u);
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  00000059:");
  EXPECT_EQ(colours(run, 12, 13, 2), "cc");
  run = decode(bytes, "Ctrl-End");
  EXPECT_EQ(view_row(run, 23).substr(0, 11), "  000000C7:");
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  000000B1:");
}

const std::vector<std::uint8_t> targets16 = {
    0xEB, 0xF0,        // jmps back 16 from offset 2: 14 bytes before the file
    0xE8, 0x02, 0x00,  // call 00000007
    0x40, 0x41,        // inc ax, inc cx
    0xC3,              // ret
};

// The instruction text of a row, from the mnemonic on.
std::string instruction_of(const HeadlessRun& run, int row) { return view_row(run, row).substr(text_column - 1); }

// Jump and call targets are written the way the line offsets are: relative to the offset base,
// and a target before the file as '-' and its distance.
TEST_F(DecodeViewTest, TargetsFollowTheOffsetBase) {
  const struct {
    const char* keys;
    const char* line;
    const char* backward;
    const char* call;
  } cases[] = {
      {"", "  00000002:", "jmps        -0000000E --X", "call        00000007 --\u21931"},
      {"Ctrl-F5 \"1000\" Enter", "  00001002:", "jmps        00000FF2 --X", "call        00001007 --\u21931"},
      {"Ctrl-F5 \"FFFFFFFFFFFFF000\" Enter", " -00000FFE:", "jmps        -0000100E --X",
       "call        -00000FF9 --\u21931"},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = decode(targets16, c.keys);
    EXPECT_EQ(view_row(run, 2).substr(0, 11), c.line) << c.keys;
    EXPECT_EQ(instruction_of(run, 1), c.backward) << c.keys;
    EXPECT_EQ(instruction_of(run, 2), c.call) << c.keys;
  }
}

// A target as shown, typed into the go-to line, lands on it.
TEST_F(DecodeViewTest, AShownTargetTypedIntoGoToLandsOnIt) {
  const std::string base = "Ctrl-F5 \"1000\" Enter ";
  const std::string call = instruction_of(decode(targets16, base), 2);
  const std::string target = call.substr(12, 8);
  decode(targets16, base + "F5 \"" + target + "\" Enter");
  EXPECT_EQ(current_file().cursor_offset, 7u) << call;
}

// Past 4 GiB a target has the width of the line offsets: 8 digits on 80 columns, the 64-bit form
// from 89 columns on.
TEST_F(DecodeViewTest, TargetsAboveFourGibibytesHaveTheOffsetWidth) {
  constexpr std::uint64_t at = std::uint64_t{5} << 30;
  const std::string file = dir.sparse("big", at + 0x1000);
  {
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(at));
    out.write("\xEB\x00", 2);  // jmps to the next instruction
  }
  const struct {
    ConsoleSize size;
    const char* line;
    const char* jump;
  } cases[] = {
      {{80, 25}, "  40000000:", "jmps        40000002"},
      {{100, 25}, "  00000001`40000000:", "jmps        00000001`40000002"},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = run_headless({file}, "Enter Enter F5 \"140000000\" Enter /", c.size);
    const std::string line = view_row(run, 1);
    EXPECT_EQ(line.substr(0, std::string_view(c.line).size()), c.line) << line;
    EXPECT_NE(line.find(c.jump), std::string::npos) << line;
  }
}

// The instruction that holds an offset is where counting starts, whether the offset is its
// first byte or one inside it: Ctrl-End on a file whose last byte lies inside an instruction
// fills the page, and a go-to inside an instruction places it as a go-to to its start.
TEST_F(DecodeViewTest, PlacementsCountFromTheInstructionThatHoldsTheOffset) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 100; ++i) bytes.insert(bytes.end(), {0xB8, 0x78, 0x56, 0x34, 0x12});  // mov eax,012345678
  const struct {
    const char* keys;
    const char* top;
    std::uint64_t cursor;
  } cases[] = {
      {"Ctrl-F1 Ctrl-End", "  00000181:", 0x1F3},
      {"Ctrl-F1 F5 \"C8\" Enter", "  00000091:", 0xC8},
      {"Ctrl-F1 F5 \"CA\" Enter", "  00000091:", 0xCA},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = decode(bytes, c.keys);
    EXPECT_EQ(view_row(run, 1).substr(0, 11), c.top) << c.keys;
    EXPECT_EQ(current_file().cursor_offset, c.cursor) << c.keys;
  }
  EXPECT_EQ(view_row(decode(bytes, "Ctrl-F1 Ctrl-End"), 23).substr(0, 11), "  000001EF:") << "the last row is used";
}

TEST_F(DecodeViewTest, ALabelKeyFollowsTheJumpAndZeroComesBack) {
  HeadlessRun run = decode(code16, "1");
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  0000000E:");
  EXPECT_EQ(current_file().cursor_offset, 0x0Eu);
  run = decode(code16, "Down 2 0");
  EXPECT_EQ(view_row(run, 1).substr(0, 11), "  00000000:");
  EXPECT_EQ(current_file().cursor_offset, 3u);
}

// Names, comments and the separator after returns come from the names and the image model.
class DecodeViewAnnotationTest : public DecodeViewTest {
 protected:
  void SetUp() override {
    annotation_hooks.name_at = [](std::uint64_t offset) -> const char* {
      if (offset == 0) return "VeryLongFunctionName";
      return offset == 3 ? "Start" : nullptr;
    };
    annotation_hooks.comment_at = [](std::uint64_t offset) -> const char* { return offset == 6 ? "my note" : nullptr; };
    decode_image_hooks.i386_image = [] { return true; };
  }
  void TearDown() override {
    annotation_hooks = {};
    decode_image_hooks = {};
  }
};

TEST_F(DecodeViewAnnotationTest, NamesCommentsAndSeparators) {
  const HeadlessRun run = decode(code16);
  EXPECT_EQ(view_row(run, 1).substr(0, 18), " VeryLongF\u2192 B834");
  EXPECT_EQ(view_row(run, 2).substr(0, 14), " Start:     8B");
  EXPECT_EQ(view_row(run, 3), "  00000006: 268907                         mov         es:[bx],ax ;my note");
  EXPECT_EQ(view_row(run, 6), "  0000000E: C3                             ret ; -^-^-^-^-^-^-^-^-^-^-^-^-^-^-1")
      << "the separator, cut by the target mark in the last column";
  EXPECT_EQ(colours(run, 1, 1, 11), ".NNNNNNNNN.");
  EXPECT_EQ(colours(run, 3, text_column + 22, 9), ".........") << "a comment keeps the normal colour";
}

// The automatic width follows what the image model says of the region at the cursor: 64 in
// x86-64 code.
class DecodeViewImageWidthTest : public DecodeViewTest {
 protected:
  void SetUp() override {
    decode_image_hooks.width_at = [](std::uint64_t offset) { return offset < 4 ? 64 : 32; };
  }
  void TearDown() override { decode_image_hooks = {}; }
};

TEST_F(DecodeViewImageWidthTest, AutomaticWidthTakesSixtyFourFromTheImage) {
  const std::vector<std::uint8_t> code = {0x41, 0x50, 0x90, 0x90, 0x41, 0x50};
  const KeyCase cases[] = {
      {"", "a64"},
      {"Ctrl-F1", " 16"},
      {"Ctrl-F1 Ctrl-F1 Ctrl-F1 Ctrl-F1", "a64"},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = decode(code, c.keys);
    EXPECT_NE(run.rows[0].find(std::string(c.expected) + "     0000"), std::string::npos) << c.keys << ": " << run.rows[0];
  }
  EXPECT_EQ(view_row(decode(code), 1).substr(text_column - 1), "push        r8");
  EXPECT_EQ(view_row(decode(code, "Ctrl-F1"), 1).substr(text_column - 1), "inc         cx");
}

}  // namespace
}  // namespace vorn
