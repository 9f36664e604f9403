#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exe_fixtures.h"
#include "headless_run.h"
#include "records/file_ring.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::build_mz;
using testing::build_pe;
using testing::HeadlessRun;
using testing::MzLayout;
using testing::PeLayout;
using testing::put_text;
using testing::put_u32;
using testing::run_headless;
using testing::screen_shows;
using testing::typical_pe;

// A row without the position bar's cell in column 0 (one UTF-8 character of 3 bytes).
std::string view_row(const HeadlessRun& run, int row) {
  const std::string& text = run.rows.at(static_cast<std::size_t>(row));
  return text.size() > 3 ? text.substr(3) : std::string{};
}

// The attribute of the cell at `column` of `row`, as its two hex digits.
std::string attribute_at(const HeadlessRun& run, int row, int column) {
  return run.attributes.at(static_cast<std::size_t>(row)).substr(static_cast<std::size_t>(2 * column), 2);
}

int row_starting(const HeadlessRun& run, std::string_view start) {
  for (std::size_t row = 1; row < run.rows.size(); ++row) {
    if (view_row(run, static_cast<int>(row)).starts_with(start)) return static_cast<int>(row);
  }
  return -1;
}

// The typical image with a little code at its entry point (RVA 0x1000, offset 0x400): push of
// a pointer to a text, a call, a call through a slot of .data, returns, and a pointer to a
// UTF-16 text.
std::vector<std::uint8_t> program_with_code(std::uint16_t machine = 0x014C) {
  PeLayout layout = typical_pe();
  layout.machine = machine;
  std::vector<std::uint8_t> bytes = build_pe(layout);
  const std::vector<std::uint8_t> code = {0x68, 0x00, 0x20, 0x40, 0x00,         // push 402000
                                          0xE8, 0x05, 0x00, 0x00, 0x00,         // call 40100F
                                          0xFF, 0x15, 0x00, 0x30, 0x40, 0x00,   // call [403000]
                                          0xC3,                                 // ret
                                          0xB8, 0x10, 0x20, 0x40, 0x00, 0xC3};  // mov eax,402010; ret
  std::copy(code.begin(), code.end(), bytes.begin() + 0x400);
  put_text(bytes, 0x600, std::string_view("Hello, world\0", 13));
  put_text(bytes, 0x610, std::string_view("W\0i\0d\0e\0\0\0", 10));
  put_u32(bytes, 0x800, 0x401011);
  return bytes;
}

class ExecutableViewTest : public ::testing::Test {
 protected:
  HeadlessRun run(const std::vector<std::uint8_t>& bytes, std::string_view keys, ConsoleSize size = {80, 25}) {
    return run_headless({dir.write("program.exe", bytes)}, keys, size);
  }
  testing::TempDir dir;
};

TEST_F(ExecutableViewTest, APeImageShowsImageAddressesAndItsTag) {
  HeadlessRun shown = run(program_with_code(), "Enter");
  EXPECT_EQ(view_row(shown, 1).substr(0, 11), " .00400000:") << "the DOS stub lies in the headers";
  EXPECT_NE(shown.rows[0].find("PE .00400000"), std::string::npos) << shown.rows[0];
  shown = run(program_with_code(), "Enter Alt-F1");
  EXPECT_EQ(view_row(shown, 1).substr(0, 11), "  00000000:") << "Alt-F1 shows file offsets";
  EXPECT_NE(shown.rows[0].find("PE  00000000"), std::string::npos) << shown.rows[0];
  // A DOS program has no image addresses and no tag.
  shown = run(build_mz({}), "Enter");
  EXPECT_EQ(view_row(shown, 1).substr(0, 11), "  00000000:");
  EXPECT_EQ(shown.rows[0].find("PE "), std::string::npos) << shown.rows[0];
}

TEST_F(ExecutableViewTest, GoToAnAddress) {
  struct Case {
    const char* keys;
    std::uint64_t cursor;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"F5 \".401050\" Enter", 0x450, nullptr},
      {"Alt-F1 F5 \".401050\" Enter", 0x450, nullptr},          // "." is an address even so
      {"F5 \".1050\" Enter", 0x450, nullptr},                   // an RVA
      {"F5 \".404010\" Enter", 0, "Offset is out of file"},     // .bss has no bytes in the file
      {"F5 \".500000\" Enter", 0, "Offset is out of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun shown = run(program_with_code(), std::string("Enter ") + c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor);
    if (c.message != nullptr) {
      EXPECT_TRUE(screen_shows(shown, c.message));
    }
  }
}

// A 32-bit image base near the top of 4 GiB: the section's addresses pass 4 GiB. They show
// whole in the 64-bit form, and go-to takes that form back to the same bytes.
TEST_F(ExecutableViewTest, AddressesAbove4GiBKeepTheirHighHalf) {
  PeLayout layout;
  layout.image_base = 0xFFFF0000;
  layout.size_of_image = 0x11000;
  layout.entry_point = 0x10000;
  layout.sections = {{".text", 0x1000, 0x10000, 0x200, 0x400}};
  const std::vector<std::uint8_t> bytes = build_pe(layout);
  struct Case {
    const char* keys;
    ConsoleSize size;
    const char* shown;
  };
  const Case cases[] = {
      {"Enter F5 \"400\" Enter", {80, 25}, "PE .00000001`00000000"},               // the status line
      {"Enter F5 \"420\" Enter", {100, 25}, " .00000001`00000020:  00"},           // a row of the Hex view
      {"Enter", {100, 25}, " .00000000`FFFF0000:  4D 5A"},                           // the headers stay below 4 GiB
      {"Enter F5 \".00000001`00000010\" Enter", {80, 25}, "PE .00000001`00000010"},  // go-to takes the form back
      {"Enter F5 \"410\" Enter Enter", {100, 25}, " .00000001`0000000F: 0000"},     // a line of the Decode view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const HeadlessRun shown = run(bytes, c.keys, c.size);
    std::string screen;
    for (const std::string& row : shown.rows) screen += row + "\n";
    EXPECT_TRUE(screen_shows(shown, c.shown)) << screen;
  }
  run(bytes, "Enter F5 \".00000001`00000010\" Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x410U);
  run(bytes, "Enter F5 \".100000020\" Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x420U);
}

TEST_F(ExecutableViewTest, TheDecodeViewFollowsTheImage) {
  const HeadlessRun stub = run(program_with_code(), "Enter Enter");
  EXPECT_NE(stub.rows[0].find("a16 PE .00400000"), std::string::npos) << "the DOS stub is 16-bit code";
  // "/" starts the page at the entry point, so that the lines and labels do not depend on how
  // the zeros before it were decoded.
  const HeadlessRun code = run(program_with_code(), "Enter Enter F5 \".401000\" Enter /", {100, 30});
  EXPECT_NE(code.rows[0].find("a32 PE .00401000"), std::string::npos) << code.rows[0];
  const int entry = row_starting(code, " .00401000:");
  ASSERT_GT(entry, 0);
  EXPECT_NE(view_row(code, entry).find("push        000402000 --\u21931 ;'Hello, world'"), std::string::npos)
      << view_row(code, entry);
  EXPECT_NE(view_row(code, entry + 2).find("call        d,[000403000] --\u21933"), std::string::npos)
      << "a call through a slot is labelled with the slot's target: " << view_row(code, entry + 2);
  EXPECT_NE(view_row(code, entry + 3).find("ret ; -^-^-^"), std::string::npos) << "returns of an i386 image";
  EXPECT_NE(view_row(code, entry + 4).find("mov         eax,000402010 --\u21934 ;'Wide'"), std::string::npos)
      << "a UTF-16 text: " << view_row(code, entry + 4);
  const HeadlessRun followed = run(program_with_code(), "Enter Enter F5 \".401000\" Enter / 3");
  EXPECT_EQ(current_file().cursor_offset, 0x411u) << "label 3 leads to the slot's target";

  const HeadlessRun other = run(program_with_code(0x8664), "x Enter Enter F5 \".401000\" Enter /", {100, 30});
  const int other_entry = row_starting(other, " .00401000:");
  ASSERT_GT(other_entry, 0);
  EXPECT_EQ(view_row(other, other_entry + 3).find(";"), std::string::npos) << "no separators for other machines";
}

TEST_F(ExecutableViewTest, IntTwentyIsAVxdCallInPeImagesOnly) {
  std::vector<std::uint8_t> bytes = build_pe(typical_pe());
  const std::vector<std::uint8_t> call = {0xCD, 0x20, 0x01, 0x00, 0x01, 0x00};
  std::copy(call.begin(), call.end(), bytes.begin() + 0x400);
  const HeadlessRun image = run(bytes, "Enter Enter F5 \".401000\" Enter /");
  EXPECT_NE(view_row(image, 1).find("vmmcall     0001.0001"), std::string::npos) << view_row(image, 1);
  bytes[0x80] = 'X';  // no PE header: a DOS program
  const HeadlessRun dos = run(bytes, "Enter Enter F5 \"400\" Enter / Ctrl-F1");
  EXPECT_NE(view_row(dos, 1).find("int         020"), std::string::npos) << view_row(dos, 1);
}

TEST_F(ExecutableViewTest, DetectionMessagesShowOnceUntilAReload) {
  const std::vector<std::uint8_t> bytes = program_with_code(0x8664);
  EXPECT_TRUE(screen_shows(run(bytes, ""), "Machine 8664 is not supported")) << "at the first open";
  EXPECT_FALSE(screen_shows(run(bytes, "x Resize:90x30"), "Machine 8664")) << "not when read again";
  EXPECT_TRUE(screen_shows(run(bytes, "x Resize:90x30 Alt-F4"), "Machine 8664 is not supported"))
      << "Alt-F4 reloads as at the first open";
}

TEST_F(ExecutableViewTest, FixupBytesAreColouredInHexAndDecode) {
  MzLayout layout;
  layout.relocations = {{0x0006, 0x0000}, {0x0002, 0x0000}};  // the words at 0x82 and 0x86
  const std::vector<std::uint8_t> bytes = build_mz(layout);
  const HeadlessRun hex = run(bytes, "Enter");
  const int row = 1 + 8;  // offset 0x80
  const std::string fixup = "13";
  const std::vector<std::pair<int, bool>> columns = {{1, false}, {2, true}, {3, true}, {4, false},
                                                     {5, false}, {6, true}, {7, true}, {8, false}};
  for (const auto& [byte, patched] : columns) {
    EXPECT_EQ(attribute_at(hex, row, 14 + 3 * byte) == fixup, patched) << "byte 0x8" << byte;
  }
  const HeadlessRun decode = run(bytes, "Enter Enter F5 \"86\" Enter /");
  const int line = row_starting(decode, "  00000086:");
  ASSERT_GT(line, 0);
  EXPECT_EQ(attribute_at(decode, line, 13), "71") << "the cursor's byte";
  EXPECT_EQ(attribute_at(decode, line, 15), fixup) << "the second byte of the patched word";
}

}  // namespace
}  // namespace vorn
