#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file/buffer_window.h"
#include "records/program_state.h"
#include "acting_backend.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::read_whole_file;
using testing::run_headless;
using testing::screen_shows;

class ReplaceTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

// Each case replaces in a fresh file from the Hex view and compares the bytes after; Esc
// closes the message and F10-less quitting writes nothing more.
TEST_F(ReplaceTest, OverwritesMatchesInPlace) {
  struct Case {
    std::string_view name, before, keys, after, message;
  };
  const Case cases[] = {
      {"answer all", "xABxABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A", "xZZxZZxZZ", "Total replaces: 3"},
      {"yes and no", "xABxABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Y N Y", "xZZxABxZZ", "Total replaces: 2"},
      {"Alt-A quietly", "xABxABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Alt-A", "xZZxZZxZZ", "Total replaces: 3"},
      {"no to every match", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter N N", "xABxAB", "Target not found"},
      {"longer replacement", "xABxyz", "Ctrl-F3 \"4142\" Enter \"31323334\" Enter A", "x1234z", "Total replaces: 1"},
      {"shorter replacement", "xABCx", "Ctrl-F3 \"414243\" Enter \"31\" Enter A", "x1BCx", "Total replaces: 1"},
      {"wildcard keeps the byte", "xABCx", "Ctrl-F3 \"414243\" Enter \"31\" Alt-/ \"33\" Enter A", "x1B3x",
       "Total replaces: 1"},
      {"past the end of the file", "xxAB", "Ctrl-F3 \"4142\" Enter \"31323334\" Enter A", "xx12", "Total replaces: 1"},
      {"empty replacement counts", "ABAB", "Ctrl-F3 \"4142\" Enter Enter", "ABAB", "Total replaces: 2"},
      {"Esc at the prompt", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Y Esc", "xZZxAB", "Aborted by hacker"},
      {"other key stops", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Y Q", "xZZxAB", "Total replaces: 1"},
      {"window cancelled", "xABxAB", "Ctrl-F3 \"4142\" Enter \"5A5A\" Esc", "xABxAB", ""},
      {"characters fold case", "xabxAB", "Ctrl-F3 Tab \"ab\" Enter \"cd\" Enter A", "xcdxcd", "Total replaces: 2"},
      // Under KOI8-R: "Ящик" typed is found and "Луна" typed is written as KOI8-R bytes.
      {"typed under a table", "x\xF1\xDD\xC9\xCBx", "Alt-F8 Down Down Enter Ctrl-F3 Tab \"Ящик\" Enter \"Луна\" Enter A",
       "x\xEC\xD5\xCE\xC1x", "Total replaces: 1"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("file", c.before);
    const HeadlessRun run = run_headless({file}, "Enter " + std::string(c.keys));
    if (!c.message.empty()) {
      EXPECT_TRUE(screen_shows(run, c.message)) << c.name;
    }
    const HeadlessRun closed = run_headless({dir.write("other", "x")}, "Esc");
    EXPECT_EQ(read_whole_file(file), c.after) << c.name;
  }
}

TEST_F(ReplaceTest, BlockScopeReplacesOnlyInsideTheBlock) {
  const std::string file = dir.write("file", "ABxxABxxAB");
  run_headless({file}, "Enter F5 \"3\" Enter * F5 \"7\" Enter * Ctrl-Home Ctrl-F3 F4 \"4142\" Enter \"5A5A\" Enter A");
  run_headless({dir.write("other", "x")}, "Esc");
  EXPECT_EQ(read_whole_file(file), "ABxxZZxxAB");
  const std::string unmarked = dir.write("unmarked", "ABxx");
  const HeadlessRun run = run_headless({unmarked}, "Enter Ctrl-F3 F4 \"4142\" Enter \"5A5A\" Enter");
  EXPECT_TRUE(screen_shows(run, "Block not marked"));
  run_headless({dir.write("other", "x")}, "Esc");
  EXPECT_EQ(read_whole_file(unmarked), "ABxx");
}

TEST_F(ReplaceTest, TheWindowShowsTheSeparatorAndThePrompt) {
  const std::string file = dir.write("file", "xABx");
  const HeadlessRun window = run_headless({file}, "Enter Ctrl-F3");
  EXPECT_TRUE(screen_shows(window, " Replace "));
  const HeadlessRun prompt = run_headless({file}, "Enter Ctrl-F3 \"4142\" Enter \"5A\" Enter");
  EXPECT_TRUE(screen_shows(prompt, "(Y)es, (N)o, (A)ll ?"));
}

TEST_F(ReplaceTest, AMatchAcrossTheWindowBoundaryIsReplacedWhole) {
  std::string bytes(3 * 262'144, '.');
  const std::size_t at = 262'144 - 2;
  bytes.replace(at, 4, "ABCD");
  const std::string file = dir.write("file", bytes);
  run_headless({file}, "Enter Ctrl-F3 \"41424344\" Enter \"31323334\" Enter A");
  run_headless({dir.write("other", "x")}, "Esc");
  std::string expected = bytes;
  expected.replace(at, 4, "1234");
  const std::string after = read_whole_file(file);
  EXPECT_EQ(after.size(), bytes.size());
  EXPECT_TRUE(after == expected);
}

TEST_F(ReplaceTest, TheModeOfAReadOnlyFileIsPutBack) {
  const std::string file = dir.write("file", "xABx");
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  run_headless({file}, "Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A");
  run_headless({dir.write("other", "x")}, "Esc");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444U);
}

// The prompt never covers the row that shows the match: it moves off that row (or stays centred
// when the match is elsewhere) in each view. Each match row is looked for by what it shows in
// the columns the centred box would cover.
TEST_F(ReplaceTest, ThePromptLeavesTheMatchRowVisible) {
  struct Case {
    std::string_view name, keys;
    std::size_t offset;
    std::string match_row;  // what the match's row shows when nothing covers it
  };
  const std::string hex_row = "41 42 2E 2E-2E 2E 2E 2E-2E 2E 2E 2E-2E 2E 2E 2E";
  const Case cases[] = {
      {"Hex, the match in mid-screen", "Enter", 0x1000, "00001000:  " + hex_row},
      {"Hex, the match a page from the end", "Enter", 0x1F00, "00001F00:  " + hex_row},
      {"Hex, the match near the top", "Enter", 0x20, "00000020:  " + hex_row},
      {"Text, the match in mid-screen", "", 0x1000 + 32, std::string(32, '.') + "AB....."},
      {"Decode, the match in mid-screen", "Enter Enter", 0x1000, "inc         cx"},
  };
  for (const Case& c : cases) {
    std::string bytes(0x2000, '.');
    // In the Text view a line end every 64 bytes puts the match first on its row.
    const bool text = c.keys.empty();
    for (std::size_t at = 63; text && at < bytes.size(); at += 64) bytes[at] = '\n';
    bytes.replace(c.offset, 2, "AB");
    const std::string file = dir.write("file", bytes);
    const std::string pattern = text ? "\"AB\"" : "\"4142\"";
    const HeadlessRun run = run_headless({file}, std::string(c.keys) + " Ctrl-F3 " + pattern + " Enter \"5A\" Enter");
    ASSERT_TRUE(screen_shows(run, "(Y)es, (N)o, (A)ll ?")) << c.name;
    const auto row = std::find_if(run.rows.begin(), run.rows.end(), [&c](const std::string& shown) {
      return shown.find(c.match_row) != std::string::npos;
    });
    EXPECT_NE(row, run.rows.end()) << c.name << ": the match row is covered";
  }
}

mode_t mode_of(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Another process acts on the file while the prompt waits for the last key: it renames another
// file over it, removes it, rewrites or truncates it. An answer Y writes only into the file
// that was read, and only over bytes that still hold what was read there; otherwise the replace
// stops, says what happened and claims no replacement that the file does not hold.
TEST_F(ReplaceTest, WritesOnlyIntoTheFileItReadOverTheBytesItRead) {
  // The keys before the change; the change comes while the prompt waits for the answer Y.
  const std::string at_first_prompt = "Enter Ctrl-F3 \"3132\" Enter \"5A5A\" Enter";
  const std::string after_a_first_yes = at_first_prompt + " Y";
  const std::string with_a_wildcard_first = "Enter Ctrl-F3 \"3132\" Enter Alt-/ \"5A\" Enter";
  const std::string bytes = "01234-01234";
  struct Case {
    std::string_view name;
    const std::string& keys;
    std::function<void(const std::string& path)> meanwhile;
    std::string_view message;
    std::string_view named_after;  // what the file's name leads to at the end ("" when nothing)
    std::string_view read_after;   // what the file that was read holds at the end
    mode_t named_mode;             // 0: the name leads to nothing
  };
  const auto rename_another_over = [this, &bytes](const std::string& path) {
    const std::string other = dir.write("another", bytes);
    ASSERT_EQ(chmod(other.c_str(), 0640), 0);
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
  };
  const auto truncate_to = [](off_t size) {
    return [size](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), size), 0); };
  };
  const Case cases[] = {
      {"another file renamed over it at the first prompt", at_first_prompt, rename_another_over,
       "Another file now has this name: nothing is written", bytes, bytes, 0640},
      {"another file renamed over it after a first Y", after_a_first_yes, rename_another_over,
       "Another file now has this name: nothing is written", bytes, "0ZZ34-01234", 0640},
      {"removed at the prompt", at_first_prompt, [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); },
       "The file was deleted or renamed: nothing is written", "", bytes, 0},
      {"rewritten in place", at_first_prompt, [this](const std::string&) { dir.write("f", "0abcd-01234"); },
       "The file changed since it was read: nothing is written", "0abcd-01234", "0abcd-01234", 0444},
      {"changed under a wildcard of the replacement", with_a_wildcard_first,
       [this](const std::string&) { dir.write("f", "0a234-01234"); },
       "The file changed since it was read: nothing is written", "0a234-01234", "0a234-01234", 0444},
      {"truncated to nothing", at_first_prompt, truncate_to(0),
       "The file shrank since it was read: nothing is written", "", "", 0444},
      {"cut inside the match", at_first_prompt, truncate_to(2),
       "The file shrank since it was read: nothing is written", "01", "01", 0444},
      {"changed away from the match", at_first_prompt, [this](const std::string&) { dir.write("f", "01234-abc34"); },
       "Total replaces: 1", "0ZZ34-abc34", "0ZZ34-abc34", 0444},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.write("f", bytes);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string kept = (dir.path() / "kept").string();  // stays with the file that is read
    std::filesystem::remove(kept);
    ASSERT_EQ(link(file.c_str(), kept.c_str()), 0);

    testing::ActingBackend backend({80, 25});
    testing::queue_keys(backend, c.keys);
    const std::size_t before_answer = backend.queued_events();
    testing::queue_keys(backend, "Y");
    // A file changed where it stands is made writable for that, as the other process may.
    const bool in_place = c.named_mode == 0444;
    backend.act_when_left(backend.queued_events() - before_answer, [&] {
      if (in_place) chmod(file.c_str(), 0644);
      c.meanwhile(file);
      if (in_place) chmod(file.c_str(), 0444);
    });
    std::vector<std::string> words = {"vorn", file};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    run_program(2, argv.data(), backend);
    std::string screen;
    for (const std::string& row : backend.text_rows()) screen += row + "\n";
    run_headless({dir.write("other", "x")}, "Esc");  // closes the file: its mode goes back

    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    if (c.message.find("Total") == std::string::npos) {
      EXPECT_EQ(screen.find("Total replaces"), std::string::npos) << screen;
    }
    EXPECT_EQ(read_whole_file(file), c.named_after);
    EXPECT_EQ(read_whole_file(kept), c.read_after);
    EXPECT_EQ(mode_of(file), c.named_mode) << "the mode of another file was changed";
    EXPECT_EQ(mode_of(kept), 0444U);
  }
}

// A file of /proc, /sys and the other kernel pseudo file systems is never opened for writing:
// the replace says so at the first answer Y and claims no replacement (/proc/self/status
// refuses every write anyway, so nothing can change even when the refusal is missing).
TEST_F(ReplaceTest, APseudoFileIsNeverWritten) {
  const HeadlessRun run = run_headless({"/proc/self/status"}, "Enter Ctrl-F3 \"4E616D65\" Enter \"58\" Enter Y");
  run_headless({dir.write("other", "x")}, "Esc");
  EXPECT_TRUE(screen_shows(run, "A kernel pseudo file (/proc, /sys ...) is never written"));
  EXPECT_FALSE(screen_shows(run, "Total replaces"));
}

// A write-back that fails half-way (here: the file size limit of the process cuts it, as a full
// disk would) says so, never reports a total, changes no byte outside a match, keeps the file's
// size, and gives the file its mode and times back.
class FailingWriteTest : public ReplaceTest {
 protected:
  static constexpr std::size_t file_size = 600'000;
  static constexpr rlim_t size_limit = 300'000;

  // Runs `keys` on `file` while the process may write no byte at or past `size_limit`.
  HeadlessRun run_with_size_limit(const std::string& file, std::string_view keys) {
    rlimit before{};
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = size_limit;
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    HeadlessRun run = run_headless({file}, keys);
    run_headless({dir.write("other", "x")}, "Esc");  // closes the file: mode and times go back
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, previous_handler);
    return run;
  }
};

TEST_F(FailingWriteTest, SaysSoAndChangesNothingElse) {
  struct Case {
    std::string_view name;
    std::size_t first, second;  // where "AB" stands in the file
    std::string_view keys;
  };
  const Case cases[] = {
      {"the last match past the limit", 100, 500'000, "Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A"},
      {"a match across the limit, written half", 100, size_limit - 1,
       "Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A"},
      {"quietly, Alt-A", 100, 500'000, "Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter Alt-A"},
      {"only the match past the limit", 500'000, 500'100, "Enter Ctrl-F3 \"4142\" Enter \"5A5A\" Enter A"},
  };
  constexpr timespec long_ago[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  for (const Case& c : cases) {
    std::string bytes(file_size, '.');
    bytes.replace(c.first, 2, "AB");
    bytes.replace(c.second, 2, "AB");
    const std::string file = dir.write("file", bytes);
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), long_ago, 0), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const HeadlessRun run = run_with_size_limit(file, c.keys);
    EXPECT_TRUE(screen_shows(run, "Write error")) << c.name;
    EXPECT_FALSE(screen_shows(run, "Total replaces")) << c.name;
    const std::string after = read_whole_file(file);
    ASSERT_EQ(after.size(), file_size) << c.name;
    // Bytes outside the matches are untouched; a match below the limit is written whole, one
    // at or past it not at all, one across it at most up to the limit.
    for (const std::size_t at : {c.first, c.second}) {
      const std::string expected = at + 2 <= size_limit ? "ZZ" : at >= size_limit ? "AB" : "ZB";
      EXPECT_EQ(after.substr(at, 2), expected) << c.name << " at " << at;
      bytes.replace(at, 2, after.substr(at, 2));
    }
    EXPECT_TRUE(after == bytes) << c.name << ": a byte outside the matches changed";
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444U) << c.name;
    EXPECT_EQ(status.st_mtim.tv_sec, long_ago[1].tv_sec) << c.name;
  }
}

// A full disk: the next write stops half-way (the first half of its bytes is written) and
// fails with ENOSPC, as a disk that fills up under it does; the writes after it go through.
class DiskFullTest : public ReplaceTest {
 protected:
  DiskFullTest() { write_call = write_half_then_fail; }
  ~DiskFullTest() override { write_call = sys_write; }

  static SysResult write_half_then_fail(int fd, const void* source, std::size_t count) {
    if (!full) return sys_write(fd, source, count);
    full = false;
    sys_write(fd, source, count / 2);
    return SysResult{-1, ENOSPC};
  }
  static inline bool full = true;
};

TEST_F(DiskFullTest, RetryWritesTheWholeRangeAgainAndAbortSaysSo) {
  struct Case {
    std::string_view name, answer, after, message;
  };
  const Case cases[] = {
      {"retry", "R", "x1234x", "Total replaces: 1"},
      {"abort", "A", "x12CDx", "Write error"},
  };
  for (const Case& c : cases) {
    full = true;
    const std::string file = dir.write("file", "xABCDx");
    const HeadlessRun run =
        run_headless({file}, "Enter Ctrl-F3 \"41424344\" Enter \"31323334\" Enter A " + std::string(c.answer));
    EXPECT_TRUE(screen_shows(run, c.message)) << c.name;
    if (c.answer == "A") {
      EXPECT_FALSE(screen_shows(run, "Total replaces")) << c.name;
    }
    EXPECT_EQ(read_whole_file(file), c.after) << c.name;
  }
}

}  // namespace
}  // namespace vorn
