/*
 * Tests the file window over files opened through the OpenFileTest fixture. load_window and
 * ensure_visible place a 262144-byte window, and byte_at and offset_of convert between file
 * offsets and window bytes. find_next_different and zero_hole_start walk byte runs and sparse
 * holes, even past 4 GiB. read_at and write_at go around the window, and refresh_size handles a
 * file that shrank or grew while open.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "file/buffer_window.h"
#include "open_file_fixture.h"

namespace vorn {
namespace {

// Lets the cases place offsets and holes above the 32-bit range.
constexpr std::uint64_t four_gib = 0x1'0000'0000;

using BufferWindowTest = OpenFileTest;

// Writes `bytes` into an existing file at `offset`.
void poke(const std::string& path, std::uint64_t offset, std::string_view bytes) {
  // Opens without O_CREAT, so the file must already exist. A failed ASSERT here returns from poke
  // only, not from the test.
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// The window is 262144 bytes. Its start is offset - 131072, capped at size - 262144 + 1, then
// rounded down to even, and never below 0. For example, offset 200001 gives 68929, rounded to
// 68928. The end is start + 262144, cut at the file size.
TEST_F(BufferWindowTest, LoadPlacesTheWindowHalfAWindowBeforeTheOffset) {
  struct Case {
    std::uint64_t size, offset, start, end;
  };
  const Case cases[] = {
      {100, 50, 0, 100},                              // small files are read whole
      {262'144, 262'143, 0, 262'144},                 // exactly one window
      {262'145, 262'144, 2, 262'145},                 // start = size - window + 1
      {262'146, 262'145, 2, 262'146},                 // 3 rounded down to even
      {1'048'576, 200'001, 68'928, 68'928 + 262'144},  // 200001 - 131072 rounded down
      {1'048'576, 100, 0, 262'144},
      {5 * four_gib, four_gib + 5, four_gib + 4 - 131'072, four_gib + 4 + 131'072},
      {5 * four_gib, 5 * four_gib - 1, 5 * four_gib - 262'144, 5 * four_gib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.size << " offset " << c.offset);
    // A sparse file named after its size, with a 'Z' poked at the offset. Reading 'Z' back through
    // byte_at proves the window holds the right part of the file.
    const std::string path = dir.sparse(std::to_string(c.size), c.size);
    poke(path, c.offset, "Z");
    open(path);
    load_window(c.offset);
    EXPECT_EQ(current_file().buffer_start, c.start);
    EXPECT_EQ(current_file().buffer_end, c.end);
    EXPECT_EQ(*byte_at(c.offset), 'Z');
    EXPECT_EQ(offset_of(byte_at(c.offset)), c.offset);
    close_file();
  }
}

// The window covers all 262144 bytes, so no offset moves it, not even 262144, one past the end.
// The last byte is 262143 % 256 = 0xFF.
TEST_F(BufferWindowTest, AFileThatFitsIsNeverReadAgain) {
  open(dir.write("small", testing::counting_bytes(262'144)));
  for (std::uint64_t offset : {0ull, 131'072ull, 262'143ull, 262'144ull}) {
    EXPECT_FALSE(ensure_visible(offset, 2000));
    EXPECT_EQ(current_file().buffer_start, 0u);
  }
  EXPECT_EQ(*byte_at(262'143), 0xFF);
}

// Moving to 300000 gives a window of 168928..431072. 400000 plus the 4000-byte page still lies
// inside it, so nothing moves. At 999999 the window is pushed back so that it ends at the file
// size.
TEST_F(BufferWindowTest, EnsureVisibleMovesOnlyWhenAPageAroundTheOffsetIsMissing) {
  open(dir.write("big", testing::counting_bytes(1'000'000)));
  EXPECT_FALSE(ensure_visible(1000, 4000));
  EXPECT_TRUE(ensure_visible(300'000, 4000));
  EXPECT_EQ(current_file().buffer_start, 300'000u - 131'072u);
  EXPECT_EQ(*byte_at(300'000), static_cast<std::uint8_t>(300'000 % 256));
  EXPECT_FALSE(ensure_visible(300'000 + 100'000, 4000)) << "still 128 KiB on either side";
  EXPECT_TRUE(ensure_visible(999'999, 4000));
  EXPECT_EQ(current_file().buffer_end, 1'000'000u);
}

// The 'b' lies at 650000, past the first window, so the scan must reload. With no differing byte
// left, the call returns 0, leaves the cursor at the size, and stays there when called again.
TEST_F(BufferWindowTest, FindNextDifferentCrossesWindowsAndStopsAtTheEnd) {
  std::string bytes(700'000, 'a');
  bytes[650'000] = 'b';
  open(dir.write("runs", bytes));
  current_file().cursor_offset = 10;
  EXPECT_EQ(find_next_different(), 1);
  EXPECT_EQ(current_file().cursor_offset, 650'000u);
  EXPECT_EQ(find_next_different(), 1) << "the byte after the b differs from it";
  EXPECT_EQ(current_file().cursor_offset, 650'001u);
  EXPECT_EQ(find_next_different(), 0);
  EXPECT_EQ(current_file().cursor_offset, 700'000u) << "one past the last byte";
  EXPECT_EQ(find_next_different(), 0);
  EXPECT_EQ(current_file().cursor_offset, 700'000u);
}

// The only data in 20 GiB is the 'x', so the scan from 0 stops there. From just after it to the
// end every byte is zero, so the call returns 0 with the cursor at the size.
TEST_F(BufferWindowTest, FindNextDifferentSkipsTheHolesOfASparseFile) {
  const std::uint64_t size = 5 * four_gib;
  const std::string path = dir.sparse("sparse", size);
  poke(path, four_gib + 100, "x");
  open(path);
  EXPECT_EQ(find_next_different(), 1);
  EXPECT_EQ(current_file().cursor_offset, four_gib + 100);
  EXPECT_EQ(*byte_at(four_gib + 100), 'x');
  current_file().cursor_offset = four_gib + 101;
  EXPECT_EQ(find_next_different(), 0);
  EXPECT_EQ(current_file().cursor_offset, size);
}

// Going down a sparse file: where the hole below an offset begins, found for data extents one
// above another. The file system keeps data in blocks of some KiB, so an extent ends at the
// end of its block, not right after the byte written.
TEST_F(BufferWindowTest, ZeroHoleStartFindsTheDataBelowAHole) {
  const std::uint64_t size = 5 * four_gib;
  const std::string path = dir.sparse("sparse", size);
  poke(path, four_gib + 100, "x");
  poke(path, 3 * four_gib, "y");
  open(path);
  // The hole must begin after the data byte and at most 64 KiB past it, allowing for the file
  // system's block size.
  const auto within_a_block_after = [](std::uint64_t start, std::uint64_t data) {
    return start > data && start <= data + 65536;
  };
  EXPECT_PRED2(within_a_block_after, zero_hole_start(size), 3 * four_gib);
  EXPECT_PRED2(within_a_block_after, zero_hole_start(3 * four_gib), four_gib + 100);
  EXPECT_PRED2(within_a_block_after, zero_hole_start(2 * four_gib + 12345), four_gib + 100);
  EXPECT_EQ(zero_hole_start(four_gib + 101), four_gib + 101) << "data just below: no hole";
  EXPECT_EQ(zero_hole_start(four_gib - 10), 0u) << "only a hole below";
  EXPECT_EQ(zero_hole_start(0), 0u);
}

// With no bytes there is nothing to compare, so the cursor stays at 0.
TEST_F(BufferWindowTest, FindNextDifferentInAnEmptyFile) {
  open(dir.write("empty", ""));
  EXPECT_EQ(find_next_different(), 0);
  EXPECT_EQ(current_file().cursor_offset, 0u);
}

// read_at returns the count it read. It reads 2 at offset 998 of 1000 and 0 past the end. write_at
// at offset 2^63 returns -1. buffer_end stays 1000, so the window was not reloaded.
TEST_F(BufferWindowTest, DirectReadsAndWritesLeaveTheWindowAlone) {
  open(dir.write("data", testing::counting_bytes(1000)));
  std::array<std::uint8_t, 4> record{};
  EXPECT_EQ(read_at(998, record.data(), 4), 2) << "only two bytes are left";
  EXPECT_EQ(record[0], 998 % 256);
  EXPECT_EQ(read_at(5000, record.data(), 4), 0) << "past the end nothing is read";
  EXPECT_EQ(read_at(0x8000'0000'0000'0000, record.data(), 4), 0) << "past the largest offset nothing is read";
  EXPECT_EQ(write_at(0x8000'0000'0000'0000, "x", 1), -1) << "a failed seek writes nothing";
  EXPECT_EQ(current_file().buffer_end, 1000u);
}

// The file is cut to 1000 bytes under an open file. load_window reads short and takes 1000 as the
// new size. refresh_size then moves the cursor at 4000 back to 0 and beeps once.
TEST_F(BufferWindowTest, AFileThatShrankIsNotShownPastItsNewEnd) {
  const std::string path = dir.write("shrinks", testing::counting_bytes(5000));
  open(path);
  current_file().cursor_offset = 4000;
  ASSERT_EQ(truncate(path.c_str(), 1000), 0);
  load_window(0);
  EXPECT_EQ(current_file().buffer_end, 1000u);
  EXPECT_EQ(file_context.file_size, 1000u) << "the short read takes the new size";

  // The beep count is taken first, so only the beep from refresh_size is counted.
  const int beeps = backend.beeps();
  refresh_size();
  EXPECT_EQ(current_file().cursor_offset, 0u) << "a cursor past the end goes back to 0";
  EXPECT_EQ(backend.beeps(), beeps + 1);
}

// The recorded size stays 3 after the write until refresh_size runs. Reloading from top_offset
// then takes in all 7 bytes.
TEST_F(BufferWindowTest, RereadTakesInAFileThatGrew) {
  const std::string path = dir.write("grows", "abc");
  open(path);
  poke(path, 3, "defg");
  EXPECT_EQ(file_context.file_size, 3u);
  refresh_size();
  load_window(current_file().top_offset);
  EXPECT_EQ(file_context.file_size, 7u);
  EXPECT_EQ(current_file().buffer_end, 7u);
}

TEST_F(BufferWindowTest, RereadDropsABlockPastTheNewEnd) {
  const std::string path = dir.write("block", testing::counting_bytes(100));
  open(path);
  FileState& state = current_file();
  // A block of 10..60 ends past the new size of 50, so refresh_size must clear block_state.
  state.block_state = 2;
  state.block_start = 10;
  state.block_end = 60;
  ASSERT_EQ(truncate(path.c_str(), 50), 0);
  refresh_size();
  EXPECT_EQ(state.block_state, 0);
}

}  // namespace
}  // namespace vorn
