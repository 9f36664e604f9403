#include "platform/chunk_lending.h"

#include <time.h>

#include <utility>

namespace vorn {

namespace {

// A way is measured over this many chunks at a time: with 256 KiB chunks, 8 MiB, about one
// window of the mapping (whose cost falls on the chunk that maps it).
constexpr std::size_t chunks_per_run = 32;
// After this many runs the way not taken is tried again for one run, so that the lending
// follows a machine that got busier or quieter. A trial of the dearer way costs little beside
// the runs between trials.
constexpr std::size_t runs_between_trials = 64;

double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

ChunkLending::ChunkLending(int fd, ChunkRead read, std::size_t chunk_size)
    : read_(std::move(read)), buffer_(chunk_size), window_(fd), way_(window_.mappable() ? mapping : reading) {}

std::int64_t ChunkLending::lend_read(std::uint64_t offset, std::size_t wanted, const ByteLook& look) {
  const std::int64_t got = read_(offset, std::span(buffer_.data(), std::min(wanted, buffer_.size())));
  if (got < 0) return got;
  look(std::span<const std::uint8_t>(buffer_.data(), static_cast<std::size_t>(got)));
  bytes_lent_ += static_cast<std::uint64_t>(got);
  return got;
}

std::int64_t ChunkLending::lend(std::uint64_t offset, std::size_t wanted, const ByteLook& look) {
  if (!window_.mappable()) return lend_read(offset, wanted, look);
  if (run_chunks_ == chunks_per_run) end_run();
  const double start = thread_cpu_seconds();
  wanted = std::min(wanted, buffer_.size());
  const bool mapped = way_ == mapping && window_.look_at(offset, wanted, look);
  if (mapped) bytes_lent_ += wanted;
  const std::int64_t got = mapped ? static_cast<std::int64_t>(wanted) : lend_read(offset, wanted, look);
  run_seconds_ += thread_cpu_seconds() - start;
  run_bytes_ += got > 0 ? static_cast<double>(got) : 0;
  ++run_chunks_;
  return got;
}

void ChunkLending::end_run() {
  if (run_bytes_ > 0) cost_[way_] = run_seconds_ / run_bytes_;
  run_seconds_ = 0;
  run_bytes_ = 0;
  run_chunks_ = 0;
  const Way other = way_ == mapping ? reading : mapping;
  if (cost_[other] < 0 || ++runs_since_trial_ >= runs_between_trials) {
    runs_since_trial_ = 0;
    way_ = other;
    return;
  }
  way_ = cost_[mapping] <= cost_[reading] ? mapping : reading;
}

}  // namespace vorn
