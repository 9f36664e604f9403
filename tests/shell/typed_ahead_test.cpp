// Keys typed faster than the program reads them (fast typing, a paste, a slow link) are all
// handled in order; only a held navigation key's auto-repeat piling up is dropped.
#include <gtest/gtest.h>

#include <string>

#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

TEST(TypedAhead, EveryKeyOfABurstIsHandled) {
  const testing::TempDir dir;
  std::string lines;
  for (int line = 0; line < 0x300; ++line) lines += "0123456789abcde\n";
  const std::string file = dir.write("lines.txt", lines);
  // Each burst typed ahead ends where the keys typed one at a time end.
  struct Case {
    const char* burst;
    const char* one_at_a_time;
  };
  for (const Case& c : {Case{"F5 \"1a2b\" Enter", "F5 \"1a2b\" Enter"}, Case{"Down Down Down Down", "Down"},
                        Case{"Down Down F5 \"100\" Enter", "Down F5 \"100\" Enter"},
                        Case{"F5 \"20\" Enter PgDn PgDn x PgDn", "F5 \"20\" Enter PgDn x PgDn"}}) {
    const testing::HeadlessRun burst = testing::run_headless({file}, c.burst, {80, 25}, true);
    const testing::HeadlessRun one_at_a_time = testing::run_headless({file}, c.one_at_a_time);
    EXPECT_EQ(burst.rows, one_at_a_time.rows) << c.burst;
  }
  // The burst went somewhere: F5 and the digits were not lost.
  EXPECT_NE(testing::run_headless({file}, "F5 \"1a2b\" Enter", {80, 25}, true).rows[0].find("00001970"),
            std::string::npos);
}

}  // namespace
}  // namespace vorn
