// The viewer binary reports how it ended through its exit status, also when it cannot start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "temp_files.h"

namespace vorn {
namespace {

int vorn_status(const std::string& redirected_arguments) {
  const char* bin = std::getenv("VORN_BIN_DIR");
  const std::string command = std::string(bin ? bin : ".") + "/vorn " + redirected_arguments;
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(VornExitStatus, RedirectionIsAnErrorEnd) {
  testing::TempDir dir;
  const std::string file = dir.write("f", "abc");
  for (const std::string redirection : {" < /dev/null > /dev/null", " > /dev/null"}) {
    SCOPED_TRACE(redirection);
    // Without a terminal the viewer says "Do not use redirection" and ends at once.
    EXPECT_EQ(vorn_status("'" + file + "'" + redirection), 3);
  }
}

}  // namespace
}  // namespace vorn
