#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

namespace vorn {
namespace {

// Faults, and every other signal whose default action ends the process (the real-time
// signals too, added at install): the terminal is given back before the default action runs.
constexpr std::array<int, 19> ending_signals = {SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGABRT,
                                                SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                                                SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,
                                                SIGTRAP,   SIGIO,   SIGSTKFLT, SIGPWR};
constexpr std::array<int, 6> noted_signals = {SIGWINCH, SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT};

// Everything the handlers touch: fixed storage and lock-free atomics only.
struct SignalState {
  int input_fd = -1;
  int output_fd = -1;
  termios saved{};
  bool has_saved = false;
  std::array<char, 512> restore_bytes{};
  std::atomic<std::size_t> restore_length{0};
  std::atomic<bool> active{false};
  std::array<int, 2> wake_pipe = {-1, -1};
  std::atomic<int> resized{0};
  std::atomic<int> interrupted{0};
  std::atomic<int> termination{0};
  std::atomic<int> continued{0};
  std::atomic<int> suspended{0};
  // The handlers found at install, by signal number.
  std::array<struct sigaction, NSIG> previous{};
  std::array<bool, NSIG> replaced{};
  bool installed = false;
};

SignalState state;

void wake() {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(state.wake_pipe[1], &byte, 1);
}

void set_handler(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, previous);
}

// The handler is reset to the default action on entry: the signal raised again ends the
// process once the handler returns.
void on_ending(int signal_number) {
  emergency_terminal_restore();
  raise(signal_number);
}

void on_suspend(int) {
  const int saved_errno = errno;
  state.suspended = 1;
  emergency_terminal_restore();
  // Stop with the default action once this handler returns; SIGCONT installs it again.
  set_handler(SIGTSTP, SIG_DFL, 0, nullptr);
  raise(SIGTSTP);
  errno = saved_errno;
}

void on_noted(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGWINCH: state.resized = 1; break;
    case SIGINT: state.interrupted = 1; break;
    case SIGTERM: case SIGHUP:
      // The first asks the program to end; a second one, should the program not have ended
      // by then, ends it at once.
      if (state.termination.exchange(signal_number) != 0) {
        set_handler(signal_number, SIG_DFL, 0, nullptr);
        on_ending(signal_number);
      }
      break;
    case SIGCONT:
      set_handler(SIGTSTP, on_suspend, SA_RESTART, nullptr);
      state.continued = 1;
      break;
    default: break;
  }
  wake();
  errno = saved_errno;
}

void on_exit_restore() { emergency_terminal_restore(); }

std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void on_terminate() {
  emergency_terminal_restore();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

void install_terminal_signals(int input_fd, int output_fd, const termios* saved) {
  if (state.installed) return;
  state.input_fd = input_fd;
  state.output_fd = output_fd;
  state.has_saved = saved != nullptr;
  if (saved != nullptr) state.saved = *saved;
  if (state.wake_pipe[0] < 0 && pipe2(state.wake_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    state.wake_pipe = {-1, -1};
  }
  static const bool hooks_registered = [] {
    std::atexit(on_exit_restore);
    previous_terminate = std::set_terminate(on_terminate);
    return true;
  }();
  (void)hooks_registered;
  const auto replace = [](int signal_number, void (*handler)(int), int flags) {
    // A signal the parent ignores (nohup, a supervisor) stays ignored: it must not end the
    // program now.
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    const auto index = static_cast<std::size_t>(signal_number);
    set_handler(signal_number, handler, flags, &state.previous[index]);
    state.replaced[index] = true;
  };
  for (const int signal_number : ending_signals) replace(signal_number, on_ending, SA_RESETHAND);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    replace(signal_number, on_ending, SA_RESETHAND);
  }
  for (const int signal_number : noted_signals) {
    replace(signal_number, signal_number == SIGTSTP ? on_suspend : on_noted, SA_RESTART);
  }
  state.installed = true;
}

void set_emergency_restore(std::string_view bytes) {
  const std::size_t length = std::min(bytes.size(), state.restore_bytes.size());
  state.restore_length = 0;
  std::copy_n(bytes.begin(), length, state.restore_bytes.begin());
  state.restore_length = length;
}

void set_terminal_active(bool active) { state.active = active; }

void remove_terminal_signals() {
  if (!state.installed) return;
  for (std::size_t signal_number = 1; signal_number < state.replaced.size(); ++signal_number) {
    if (!state.replaced[signal_number]) continue;
    sigaction(static_cast<int>(signal_number), &state.previous[signal_number], nullptr);
    state.replaced[signal_number] = false;
  }
  state.installed = false;
  state.resized = 0;
  state.interrupted = 0;
  state.termination = 0;
  state.continued = 0;
  state.suspended = 0;
}

int terminal_signal_fd() { return state.installed ? state.wake_pipe[0] : -1; }

SignalReport take_signal_report() {
  std::array<char, 64> drain{};
  while (state.wake_pipe[0] >= 0 && read(state.wake_pipe[0], drain.data(), drain.size()) > 0) {
  }
  SignalReport report;
  report.resized = state.resized.exchange(0) != 0;
  report.interrupted = state.interrupted.exchange(0) != 0;
  report.termination = state.termination.load();
  report.continued = state.continued.exchange(0) != 0;
  report.resumed = report.continued && state.suspended.exchange(0) != 0;
  return report;
}

void emergency_terminal_restore() {
  if (!state.active.exchange(false)) return;
  const std::size_t length = state.restore_length;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t written = write(state.output_fd, state.restore_bytes.data() + done, length - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (state.has_saved) tcsetattr(state.input_fd, TCSANOW, &state.saved);
}

}  // namespace vorn
