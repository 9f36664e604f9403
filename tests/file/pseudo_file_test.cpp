// Files of /proc and /sys report no size or a whole page: the viewer shows the bytes they
// really hold, no more.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file/buffer_window.h"
#include "open_file_fixture.h"

namespace vorn {
namespace {

using PseudoFileTest = OpenFileTest;

TEST_F(PseudoFileTest, APseudoFileShowsWhatItHolds) {
  // Files whose bytes do not change between two reads.
  for (const char* path : {"/proc/version", "/proc/self/cmdline", "/sys/devices/system/cpu/online",
                           "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(path);
    const std::string bytes = testing::read_whole_file(path);
    reset_file_ring();
    open(path);
    EXPECT_EQ(file_context.file_size, bytes.size());
    EXPECT_EQ(current_file().buffer_end, bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(byte_at(0)), current_file().buffer_end), bytes);
    close_file();
  }
}

// A pseudo file that holds more than is counted (the page map of a process: 8 bytes for each
// page of its address space) is shown up to the limit, and says so.
TEST_F(PseudoFileTest, APseudoFileLargerThanTheLimitSaysWhereTheViewStops) {
  const char* path = "/proc/self/pagemap";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is missing";
  type(' ');
  open(path);
  EXPECT_EQ(file_context.file_size, 64ull << 20);
  close_file();
  reset_file_ring();
  EXPECT_THROW(open(path), InputExhausted) << "the message waits for a key";
  EXPECT_TRUE(screen_shows("The view stops at 64 MiB: the file holds more"));
}

// A pseudo file is never opened for writing: it goes on being read through its descriptor.
TEST_F(PseudoFileTest, APseudoFileIsNeverOpenedForWriting) {
  open("/proc/self/status");
  const int reading = file_context.handle;
  EXPECT_THROW(open_for_writing(), InputExhausted) << "the refusal waits for a key";
  EXPECT_TRUE(screen_shows("A kernel pseudo file (/proc, /sys ...) is never written"));
  EXPECT_EQ(file_context.write_state, 0);
  EXPECT_EQ(file_context.handle, reading);
}

}  // namespace
}  // namespace vorn
