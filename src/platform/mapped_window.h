// A read-only mapping of a stretch of a regular file, a window of up to 8 MiB at a time, and
// the guarded look at its bytes. A mapped page that the file no longer holds (it was shortened
// under the mapping) or that the device fails to deliver raises a bus error when touched; while
// a look runs, such an error inside the window ends the look and is reported as a failure, never
// a crash. Nothing past the file's size at the time of mapping is ever mapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vorn {

// What looks at a stretch of the file's bytes.
using ByteLook = std::function<void(std::span<const std::uint8_t>)>;

inline constexpr std::size_t mapped_window_size = std::size_t{8} << 20;
// Windows begin and end at multiples of this in the file, so that the system can map the large
// pages it may keep a file's bytes in with one entry each: a page of 4 KiB costs a fault and
// address translations of its own, which on a virtual machine can cost more than copying it.
inline constexpr std::uint64_t mapped_window_step = std::uint64_t{2} << 20;

class MappedWindow {
 public:
  // Maps nothing yet; `fd` stays the caller's.
  explicit MappedWindow(int fd);
  ~MappedWindow();
  MappedWindow(const MappedWindow&) = delete;
  MappedWindow& operator=(const MappedWindow&) = delete;

  // True for a regular file, the only kind whose bytes are mapped.
  bool mappable() const { return mappable_; }

  // Runs `look` over the file's bytes [offset, offset + count), mapping a window around them
  // when the one held does not cover them. False, with `look` not run or cut short, when the
  // stretch lies past the file's size, the mapping is refused or a bus error struck: the caller
  // then reads the bytes in another way.
  bool look_at(std::uint64_t offset, std::size_t count, const ByteLook& look);

 private:
  bool cover(std::uint64_t offset, std::size_t count);
  void unmap();

  int fd_;
  bool mappable_ = false;
  const std::uint8_t* base_ = nullptr;  // the window's first byte, at file offset `start_`
  std::uint64_t start_ = 0;
  std::size_t length_ = 0;
};

}  // namespace vorn
