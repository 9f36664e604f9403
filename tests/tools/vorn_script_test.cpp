/*
 * Runs the vorn-script tool as a child process and checks its printed screen, its exit line and
 * its exit status. run_vorn_script builds a shell command from VORN_BIN_DIR, or from the current
 * directory when that is unset, and reads the whole standard output through a pipe. It then splits
 * the output into lines and keeps the exit code. Standard error is discarded, so only what the
 * tool prints for the screen reaches the tests.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "temp_files.h"

namespace vorn {
namespace {

struct ToolRun {
  int status = -1;
  std::vector<std::string> lines;
};

// Runs vorn-script with `arguments` (already quoted for the shell) and collects its output.
ToolRun run_vorn_script(const std::string& arguments) {
  const char* bin = std::getenv("VORN_BIN_DIR");
  const std::string command = std::string(bin ? bin : ".") + "/vorn-script " + arguments + " 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  // When the pipe cannot be opened, the run keeps status -1 and no lines, which every status check
  // reports as a failure.
  if (!pipe) return run;
  std::string output;
  std::array<char, 4096> buffer{};
  // Reads 4096-byte blocks until fread returns 0, at the end of the output or on an error.
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) output.append(buffer.data(), n);
  const int status = pclose(pipe);
  // A child that did not exit normally, for example one killed by a signal, is reported as -1
  // rather than as a status.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

TEST(VornScript, PrintsRowsAttributesAndTheExitMessage) {
  testing::TempDir dir;
  const std::string file = dir.write("sample.txt", "hello\n");
  const ToolRun run = run_vorn_script("--size 90x30 --attrs --keys 'Ctrl-C' -- " + file);
  EXPECT_EQ(run.status, 0);
  // The output is 30 screen rows, a "--" separator, 30 attribute lines and the exit line: 62 lines
  // in all.
  ASSERT_EQ(run.lines.size(), 30u + 1 + 30 + 1);
  EXPECT_EQ(run.lines[30], "--");
  // Each attribute line holds 180 characters for 90 columns, two per column.
  for (int row = 31; row < 61; ++row) EXPECT_EQ(run.lines[static_cast<std::size_t>(row)].size(), 180u);
  EXPECT_EQ(run.lines.back(), "exit: Ctrl-Break pressed");
  for (int row = 0; row < 30; ++row) {
    const std::string& line = run.lines[static_cast<std::size_t>(row)];
    // Screen rows are printed with trailing blanks removed, so an empty row is accepted but a row
    // ending in a blank is not.
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blanks in row " << row;
  }
}

TEST(VornScript, WaitingForAKeyPrintsNoExitLine) {
  testing::TempDir dir;
  const std::string file = dir.write("sample.txt", "hello\n");
  // An empty key file leaves the viewer waiting for a key. The default 25 rows are printed, and no
  // exit line follows because the viewer did not end.
  const ToolRun run = run_vorn_script("--keys-file /dev/null " + file);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 25u);
  EXPECT_EQ(run.lines.back().rfind("exit:", 0), std::string::npos);
}

// A text the screen must show: the run fails when it does not, and the screen is printed anyway.
TEST(VornScript, ExpectedTextsDecideTheStatus) {
  testing::TempDir dir;
  const std::string file = dir.write("sample.txt", "hello\n");
  struct Case {
    const char* expectations;
    int status;
  };
  for (const Case& c : {Case{"", 0}, Case{"--expect hello", 0}, Case{"--expect hello --expect 'sample.txt'", 0},
                        Case{"--expect goodbye", 1}, Case{"--expect hello --expect goodbye", 1}}) {
    // Every case, including the failing ones, must still print all 25 rows.
    const ToolRun run = run_vorn_script(std::string(c.expectations) + " --keys-file /dev/null " + file);
    EXPECT_EQ(run.status, c.status) << c.expectations;
    EXPECT_EQ(run.lines.size(), 25u) << c.expectations;
  }
}

TEST(VornScript, BadArgumentsFail) {
  // Each argument list is malformed in a different way: an incomplete size, an unknown key name,
  // two key scripts, an unknown option, an unreadable key file, and --expect without a text. Each
  // must end with status 2.
  for (const char* arguments : {"--size 80 x", "--keys 'Nope' x", "--keys a --keys b x", "--bogus x",
                                "--keys-file /nonexistent/keys x", "--expect"})
    EXPECT_EQ(run_vorn_script(arguments).status, 2) << arguments;
}

}  // namespace
}  // namespace vorn
