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

}  // namespace
}  // namespace vorn
