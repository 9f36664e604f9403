// Answering C at "File not found" creates only a new file: a name that appeared while the box
// waited, or a symlink, is never followed into emptying or creating another file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "records/recovery.h"
#include "ui/windows.h"
#include "open_file_fixture.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

using CreateFileTest = OpenFileTest;

constexpr std::string_view precious = "precious";

struct CreateCase {
  const char* what;
  // Makes the name to open; the name is missing (or dangling) when the box is shown.
  std::function<std::string(const testing::TempDir&)> prepare;
  // Runs while the box waits for the answer.
  std::function<void(const testing::TempDir&)> meanwhile;
  const char* untouched;  // a file that must keep its bytes, or that must not exist (nullptr: none)
  bool untouched_exists;
};

const CreateCase create_cases[] = {
    {"the name appears while the box waits",
     [](const testing::TempDir& d) { return (d.path() / "new").string(); },
     [](const testing::TempDir& d) { d.write("new", precious); }, "new", true},
    {"a dangling symlink",
     [](const testing::TempDir& d) {
       fs::create_symlink(d.path() / "target", d.path() / "link");
       return (d.path() / "link").string();
     },
     [](const testing::TempDir&) {}, "target", false},
    {"a dangling symlink repointed at an existing file while the box waits",
     [](const testing::TempDir& d) {
       d.write("victim", precious);
       fs::create_symlink(d.path() / "missing", d.path() / "link");
       return (d.path() / "link").string();
     },
     [](const testing::TempDir& d) {
       fs::remove(d.path() / "link");
       fs::create_symlink(d.path() / "victim", d.path() / "link");
     },
     "victim", true},
};

TEST_F(CreateFileTest, CreateNeverEmptiesNorFollowsAName) {
  for (const CreateCase& c : create_cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir cases;
    const std::string path = c.prepare(cases);
    reset_file_ring();
    type('c');
    backend.act_when_left(1, [&] { c.meanwhile(cases); });
    EXPECT_THROW(open(path), InputExhausted) << "the message waits for a key";
    EXPECT_TRUE(screen_shows("File exists: nothing is created"));
    const std::string untouched = (cases.path() / c.untouched).string();
    if (c.untouched_exists) {
      EXPECT_EQ(testing::read_whole_file(untouched), precious);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(untouched))) << "nothing is created behind the link";
    }
    discard_windows();
    close_file();
  }
}

TEST_F(CreateFileTest, ANameThatAppearedIsOpenedAsItIs) {
  const std::string path = (dir.path() / "new").string();
  type('c');
  type(' ');
  backend.act_when_left(2, [&] { dir.write("new", precious); });
  open(path);
  EXPECT_EQ(file_context.write_state, 0) << "opened read-only, as an existing file";
  EXPECT_EQ(file_context.file_size, precious.size());
  EXPECT_EQ(testing::read_whole_file(path), precious);
}

TEST_F(CreateFileTest, AMissingNameIsStillCreated) {
  const std::string path = (dir.path() / "fresh").string();
  type('C');
  open(path);
  EXPECT_EQ(file_context.write_state, 1);
  EXPECT_TRUE(fs::is_regular_file(path));
}

}  // namespace
}  // namespace vorn
