#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "platform/posix_file.h"
#include "temp_files.h"

namespace vorn {
namespace {

// The kernel's pseudo file systems are told from the file systems that hold data by the type
// the system reports for an open file.
TEST(PosixFile, PseudoFileSystemsAreKnownByTheirType) {
  const testing::TempDir dir;
  struct Case {
    std::string path;
    bool pseudo;
  };
  const Case cases[] = {
      {dir.write("data", "bytes"), false},
      {"/dev/null", false},
      {"/proc/self/status", true},
      {"/sys/devices/system/cpu/online", true},
      {"/sys/fs/cgroup/cgroup.controllers", true},
      {"/sys/kernel/security/lsm", true},
  };
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.path)) continue;
    SCOPED_TRACE(c.path);
    const int fd = open(c.path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(on_pseudo_file_system(fd), c.pseudo);
    close(fd);
  }
}

}  // namespace
}  // namespace vorn
