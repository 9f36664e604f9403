/*
 * Tests opening, writing and closing files, and the prompts raised on failures. A read-only file
 * opens with write_state 0. A write through the flushed window moves it to state 2, and closing
 * puts back the permission bits and, unless keep_file_time is set, the old times. A missing file
 * asks whether to create it. Directories, FIFOs, devices and unreadable files are refused.
 * guarded_call maps errno values to device error codes and asks to retry or abort.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "records/recovery.h"
#include "file/buffer_window.h"
#include "file/guarded_calls.h"
#include "ui/windows.h"
#include "open_file_fixture.h"

namespace vorn {
namespace {

using FileContextTest = OpenFileTest;

// Access time then modification time, the order utimensat takes. Both have nonzero nanoseconds, so
// a close that drops the nanoseconds would show up in same_time.
constexpr struct timespec long_ago[2] = {{1'000'000'000, 111}, {1'100'000'000, 222}};

struct FileFacts {
  mode_t mode;
  struct timespec accessed, modified;
};

// Keeps only the permission bits (07777), so the file-type bits stay out of the mode comparison.
FileFacts facts_of(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return {static_cast<mode_t>(status.st_mode & 07777), status.st_atim, status.st_mtim};
}

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A read-only file with old times.
std::string old_read_only_file(const testing::TempDir& dir, std::string_view name) {
  // A 10-byte file is written first, then given the long_ago times, then made read-only with mode
  // 0444.
  const std::string path = dir.write(name, "0123456789");
  EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
  EXPECT_EQ(chmod(path.c_str(), 0444), 0);
  return path;
}

// Changes the first byte through the window and writes it back, as a replace does.
void replace_first_byte(char value) {
  *byte_at(0) = static_cast<std::uint8_t>(value);
  // The byte changes only in the window. Marking the window dirty and flushing it is what lets the
  // file later read "X123456789".
  buffer_window.dirty = true;
  flush_window();
}

// last_offset is size - 1, here 9. After closing, the mode and both times match exactly.
TEST_F(FileContextTest, ViewingAReadOnlyFileChangesNothing) {
  const std::string path = old_read_only_file(dir, "ro");
  open(path);
  EXPECT_EQ(file_context.write_state, 0);
  EXPECT_EQ(write_state_letter(), 'R');
  EXPECT_EQ(file_context.file_size, 10u);
  EXPECT_EQ(file_context.last_offset, 9u);
  close_file();
  const FileFacts after = facts_of(path);
  EXPECT_EQ(after.mode, 0444u);
  EXPECT_TRUE(same_time(after.accessed, long_ago[0]));
  EXPECT_TRUE(same_time(after.modified, long_ago[1]));
}

TEST_F(FileContextTest, AWriteToAReadOnlyFilePutsModeAndTimesBack) {
  const std::string path = old_read_only_file(dir, "ro");
  open(path);
  replace_first_byte('X');
  EXPECT_EQ(file_context.write_state, 2);
  EXPECT_EQ(write_state_letter(), 'U');
  close_file();
  const FileFacts after = facts_of(path);
  EXPECT_EQ(after.mode, 0444u);
  EXPECT_TRUE(same_time(after.accessed, long_ago[0]));
  EXPECT_TRUE(same_time(after.modified, long_ago[1]));
  EXPECT_EQ(testing::read_whole_file(path), "X123456789");
}

// The modification time must differ from long_ago, while the mode is still restored.
TEST_F(FileContextTest, KeepFileTimeLeavesTheTimesOfTheWrite) {
  const std::string path = old_read_only_file(dir, "ro");
  open(path);
  replace_first_byte('Y');
  file_context.keep_file_time = true;
  close_file();
  const FileFacts after = facts_of(path);
  EXPECT_EQ(after.mode, 0444u) << "the permission bits are put back in any case";
  EXPECT_FALSE(same_time(after.modified, long_ago[1]));
  EXPECT_FALSE(file_context.keep_file_time) << "closing clears the flag";
}

// last_offset is 0 here, not size - 1, so it does not wrap below zero.
TEST_F(FileContextTest, AnEmptyFileOpensWithSizeAndLastOffsetZero) {
  open(dir.write("empty", ""));
  EXPECT_EQ(file_context.file_size, 0u);
  EXPECT_EQ(file_context.last_offset, 0u);
  EXPECT_EQ(current_file().buffer_end, 0u);
}

TEST_F(FileContextTest, AMissingFileAnsweredWithCIsCreatedForWriting) {
  const std::string path = (dir.path() / "new").string();
  type('c');
  open(path);
  EXPECT_EQ(file_context.write_state, 1);
  EXPECT_EQ(write_state_letter(), 'W');
  EXPECT_EQ(file_context.file_size, 0u);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
}

// Any answer other than C raises FatalJump, leaves the file ring empty and creates no file.
TEST_F(FileContextTest, AMissingFileAnsweredOtherwiseEmptiesTheRing) {
  const std::string path = (dir.path() / "missing").string();
  type('x');
  EXPECT_THROW(open(path), FatalJump);
  EXPECT_EQ(file_ring.count, 0);
  EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing is created";
}

TEST_F(FileContextTest, TheCreatePromptNamesTheMissingFile) {
  // No key is queued, so the prompt raises InputExhausted while it waits. The screen still holds
  // its texts.
  EXPECT_THROW(open((dir.path() / "missing").string()), InputExhausted);
  EXPECT_TRUE(screen_shows("File not found"));
  EXPECT_TRUE(screen_shows(" Press 'C' for create "));
}

TEST_F(FileContextTest, WhatIsNotAFileCannotBeOpened) {
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // A directory, a FIFO and /dev/null are each refused. After the key, start_file raises
  // FatalJump, and the ring and windows are reset before the next path.
  for (const std::string& path : {dir.path().string(), fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    reset_file_ring();
    EXPECT_THROW(open(path), InputExhausted) << "the message waits for a key";
    EXPECT_TRUE(screen_shows("Couldn't open file"));
    type(' ');
    EXPECT_THROW(start_file(), FatalJump);
    discard_windows();
  }
}

TEST_F(FileContextTest, AFileThatCannotBeReadIsRefused) {
  const std::string path = dir.write("secret", "x");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // Root reads every file: the check runs in a child that gives up root first.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Under root, the child switches to gid and uid 65534 or exits with 2. Exit 0 means the
    // refusal was shown. Exit 3 means a different screen appeared, and exit 4 means open returned.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    try {
      open(path);
    } catch (const InputExhausted&) {
      _exit(screen_shows("Couldn't open file") ? 0 : 3);
    }
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileContextTest, ADeviceErrorAsksToRetryUntilAborted) {
  int calls = 0;
  const auto failing_read = [&] {
    ++calls;
    return SysResult{-1, EIO};
  };
  // 'x' is skipped, and 'r' and 'R' each retry, so the call runs three times before 'a' aborts.
  // The result is -1 and the error is 12, the read fault code.
  for (char key : {'x', 'r', 'R', 'a'}) type(key);
  const SysResult result = guarded_call(Transfer::reading, failing_read);
  EXPECT_EQ(calls, 3) << "'x' is ignored, r and R retry, a aborts";
  EXPECT_EQ(result.value, -1);
  EXPECT_EQ(device_error, 12);

  calls = 0;
  // The queued keys are used up, so the write-fault box waits and raises InputExhausted.
  EXPECT_THROW(guarded_call(Transfer::writing, failing_read), InputExhausted);
  EXPECT_TRUE(screen_shows("Write fault"));
  EXPECT_TRUE(screen_shows(" (R)etry or (A)bort ? "));
}

TEST_F(FileContextTest, AQuietSearchAcrossFilesAsksNothing) {
  program.search_across_files = true;
  // With search_across_files set, EROFS still records device error 1 but opens no window.
  const SysResult result = guarded_call(Transfer::none, [] { return SysResult{-1, EROFS}; });
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(device_error, 1);
  EXPECT_EQ(open_window_count(), 0);
}

TEST_F(FileContextTest, AFailureThatIsNoDeviceErrorAsksNothing) {
  // ENOENT is passed back unchanged with device error 0, so no box is shown.
  const SysResult result = guarded_call(Transfer::none, [] { return SysResult{-1, ENOENT}; });
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(device_error, 0);
}

TEST(DeviceErrors, ErrnoValuesMapToTheirDeviceErrors) {
  struct Case {
    int error;
    Transfer transfer;
    int code;
    std::string_view name;
  };
  for (const Case& c : {Case{EROFS, Transfer::none, 1, "Write protect"}, Case{ENXIO, Transfer::none, 2, "Unknown unit"},
                        Case{ENOMEDIUM, Transfer::none, 3, "Drive not ready"}, Case{EIO, Transfer::reading, 12, "Read fault"},
                        Case{EIO, Transfer::writing, 11, "Write fault"}, Case{EBUSY, Transfer::none, 14, "Sharing violation"},
                        Case{ENOLCK, Transfer::none, 15, "Lock violation"}, Case{EDQUOT, Transfer::writing, 21, "Disk full"},
                        Case{EACCES, Transfer::none, 0, "???"}, Case{EIO, Transfer::none, 0, "???"}}) {
    EXPECT_EQ(device_error_of(c.error, c.transfer), c.code) << c.name;
    EXPECT_EQ(device_error_name(device_error_of(c.error, c.transfer)), c.name);
  }
}

}  // namespace
}  // namespace vorn
