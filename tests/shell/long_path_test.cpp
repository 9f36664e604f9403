// Names and paths are held up to PATH_MAX and never cut: a long path opens its own file, not
// the one its first 259 bytes name; a path longer than a path can be is refused.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

bool shows(const testing::HeadlessRun& run, std::string_view text) {
  for (const std::string& row : run.rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// Changes the working directory for the length of a test.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& directory) : previous_(fs::current_path()) { fs::current_path(directory); }
  ~InDirectory() { fs::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path previous_;
};

TEST(LongPaths, ALongPathOpensItsOwnFile) {
  testing::TempDir dir;
  const fs::path folder = dir.path() / std::string(120, 'd');
  fs::create_directory(folder);
  const std::string path = (folder / std::string(200, 'f')).string();
  ASSERT_GT(path.size(), 259u);
  std::ofstream(path) << "RIGHT FILE";
  // The file that the path cut to 259 bytes would name.
  std::ofstream(path.substr(0, 259)) << "WRONG FILE";
  const std::string relative = (fs::path(std::string(120, 'd')) / std::string(200, 'f')).string();
  for (const std::string& argument : {path, relative}) {
    SCOPED_TRACE(argument.size());
    const InDirectory inside(dir.path());
    const testing::HeadlessRun run = testing::run_headless({argument}, "");
    EXPECT_TRUE(shows(run, "RIGHT FILE"));
    EXPECT_FALSE(shows(run, "WRONG FILE"));
    EXPECT_FALSE(shows(run, "File not found"));
  }
}

TEST(LongPaths, AFullPathLongerThanAPathCanBeIsRefused) {
  testing::TempDir dir;
  const InDirectory inside(dir.path());
  // Short enough as an argument, too long once the working directory is put before it.
  const std::string relative(PATH_MAX - 1 - 8, 'n');
  const testing::HeadlessRun waiting = testing::run_headless({relative}, "");
  EXPECT_TRUE(shows(waiting, "File name too long"));
  const testing::HeadlessRun ended = testing::run_headless({relative}, "Space");
  EXPECT_TRUE(ended.ended);
  EXPECT_EQ(ended.status, 2);
  EXPECT_FALSE(fs::exists(dir.path() / relative.substr(0, 255)));
}

}  // namespace
}  // namespace vorn
