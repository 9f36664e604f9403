// What is not a file (a FIFO, a socket, a device, a directory) is refused before it is opened:
// a writer waiting on a FIFO keeps waiting and loses nothing, and no retry box is asked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "records/recovery.h"
#include "ui/windows.h"
#include "open_file_fixture.h"

namespace vorn {
namespace {

using SpecialFileTest = OpenFileTest;

// A bound UNIX socket at `path`; the descriptor stays open for the test.
int bound_socket(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

// The system call a process is blocked in, as /proc reports it ("" when it cannot be read).
std::string blocked_call(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  in >> first;
  return first;
}

TEST_F(SpecialFileTest, TheRefusalSaysWhatTheNameIs) {
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string socket_path = (dir.path() / "sock").string();
  const int socket_fd = bound_socket(socket_path);
  struct Case {
    std::string path;
    std::string_view kind;
  };
  for (const Case& c : {Case{fifo, "a FIFO"}, Case{socket_path, "a socket"}, Case{"/dev/null", "a character device"},
                        Case{dir.path().string(), "a directory"}}) {
    SCOPED_TRACE(c.path);
    reset_file_ring();
    EXPECT_THROW(open(c.path), InputExhausted) << "the message waits for a key";
    EXPECT_TRUE(screen_shows("Couldn't open file: " + std::string(c.kind)));
    EXPECT_FALSE(screen_shows("(R)etry")) << "no device error is asked about";
    discard_windows();
  }
  close(socket_fd);
}

TEST_F(SpecialFileTest, AWriterWaitingOnAFifoKeepsWaitingAndLosesNothing) {
  const std::string fifo = (dir.path() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    signal(SIGPIPE, SIG_IGN);
    const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
    _exit(fd >= 0 && write(fd, "hello", 5) == 5 ? 0 : 1);
  }
  // The writer is waiting in its open once /proc shows it in that call.
  const std::string open_call = std::to_string(SYS_openat);
  std::string call;
  while ((call = blocked_call(writer)) != open_call && !call.empty()) sched_yield();
  if (call.empty()) {
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    GTEST_SKIP() << "/proc does not show where the writer waits";
  }

  EXPECT_THROW(open(fifo), InputExhausted);
  EXPECT_TRUE(screen_shows("Couldn't open file: a FIFO"));

  // A reader now gets what the writer writes: the viewer never took its place.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  char text[8] = {};
  EXPECT_EQ(read(reader, text, sizeof text), 5);
  EXPECT_STREQ(text, "hello");
  close(reader);
  int status = -1;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vorn
