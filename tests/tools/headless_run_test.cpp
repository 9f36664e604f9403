/*
 * Runs the viewer headless on a one-line file twice, once ending it with Ctrl-C to check the exit
 * message and window title, and once resizing it to 100x30 to check that the screen follows. The
 * first attribute row holds 200 entries for 100 columns, two per column.
 */
#include <gtest/gtest.h>

#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

TEST(HeadlessRun, EndsOnCtrlCAndFollowsAResize) {
  testing::TempDir dir;
  const std::string file = dir.write("sample.txt", "hello\n");

  const testing::HeadlessRun ended = testing::run_headless({file}, "Ctrl-C");
  EXPECT_TRUE(ended.ended);
  EXPECT_EQ(ended.message, "Ctrl-Break pressed");
  EXPECT_EQ(ended.title, "Vorn: sample.txt");

  const testing::HeadlessRun resized = testing::run_headless({file}, "Resize:100x30");
  EXPECT_FALSE(resized.ended);
  ASSERT_EQ(resized.rows.size(), 30u);
  EXPECT_EQ(resized.attributes.front().size(), 200u);
  EXPECT_NE(resized.rows[0].find("sample.txt"), std::string::npos);  // redrawn after the restart
}

}  // namespace
}  // namespace vorn
