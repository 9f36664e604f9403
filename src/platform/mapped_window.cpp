#include "platform/mapped_window.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace vorn {

namespace {

// The look that runs now: the mapped bytes it may touch and where a bus error among them
// jumps to.
struct LookGuard {
  const std::uint8_t* begin;
  const std::uint8_t* end;
  sigjmp_buf jump;
};

std::atomic<LookGuard*> active_guard{nullptr};
struct sigaction previous_bus_action {};
int windows_open = 0;

void on_bus_error(int signal_number, siginfo_t* info, void*) {
  LookGuard* guard = active_guard.load(std::memory_order_relaxed);
  const auto* address = static_cast<const std::uint8_t*>(info->si_addr);
  if (guard != nullptr && info->si_code > 0 && address >= guard->begin && address < guard->end) {
    siglongjmp(guard->jump, 1);
  }
  // Not a fault of a guarded look: the handler that was there before takes it. A fault repeats
  // when the faulting instruction runs again; a signal sent by a process is sent again.
  sigaction(signal_number, &previous_bus_action, nullptr);
  if (info->si_code <= 0) raise(signal_number);
}

void take_bus_errors() {
  if (windows_open++ != 0) return;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previous_bus_action);
}

void give_back_bus_errors() {
  if (--windows_open == 0) sigaction(SIGBUS, &previous_bus_action, nullptr);
}

// Runs the look with bus errors in [begin, end) turned into a false result. Nothing with a
// destructor lives in the frames that the jump leaves.
bool run_guarded(const std::uint8_t* begin, const std::uint8_t* end, std::span<const std::uint8_t> bytes,
                 const ByteLook& look) {
  LookGuard guard{begin, end, {}};
  if (sigsetjmp(guard.jump, 1) != 0) {
    active_guard.store(nullptr);
    return false;
  }
  active_guard.store(&guard);
  look(bytes);
  active_guard.store(nullptr);
  return true;
}

}  // namespace

MappedWindow::MappedWindow(int fd) : fd_(fd) {
  struct stat status {};
  mappable_ = fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (mappable_) take_bus_errors();
}

MappedWindow::~MappedWindow() {
  unmap();
  if (mappable_) give_back_bus_errors();
}

void MappedWindow::unmap() {
  if (base_ != nullptr) munmap(const_cast<std::uint8_t*>(base_), length_);
  base_ = nullptr;
  length_ = 0;
}

bool MappedWindow::cover(std::uint64_t offset, std::size_t count) {
  if (base_ != nullptr && offset >= start_ && offset + count <= start_ + length_) return true;
  unmap();
  struct stat status {};
  if (fstat(fd_, &status) != 0 || status.st_size < 0) return false;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (offset + count > size || count > mapped_window_size - mapped_window_step) return false;
  // Going up the window starts at the stretch, going down it ends there, so that the next
  // stretches in the same direction fall in it too.
  const std::uint64_t step = mapped_window_step;
  const bool downward = offset < start_;
  const std::uint64_t up_to = (offset + count + step - 1) / step * step;
  start_ = downward ? (up_to > mapped_window_size ? up_to - mapped_window_size : 0) : offset / step * step;
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(size - start_, mapped_window_size));
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd_, static_cast<off_t>(start_));
  if (mapped == MAP_FAILED) return false;
  base_ = static_cast<const std::uint8_t*>(mapped);
  length_ = length;
  return true;
}

bool MappedWindow::look_at(std::uint64_t offset, std::size_t count, const ByteLook& look) {
  if (!mappable_ || count == 0 || !cover(offset, count)) return false;
  if (run_guarded(base_, base_ + length_, std::span(base_ + (offset - start_), count), look)) return true;
  // The file no longer holds what the window maps: none of its pages are to be trusted.
  unmap();
  return false;
}

}  // namespace vorn
