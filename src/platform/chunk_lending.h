// Hands a file's bytes to a look chunk by chunk, each through a mapping of the file (no copy)
// or copied by a read into a buffer of its own, whichever has lately cost this thread's
// processor less per byte. A mapping saves the copy, but each mapped page costs a fault and
// address translations, which on a busy or virtual machine can cost several times the copy;
// so the lending measures both ways on runs of chunks, keeps to the cheaper one and tries the
// other again every so often. Each byte is read (or mapped) once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/mapped_window.h"

namespace vorn {

// Reads up to `destination.size()` bytes at a file offset; returns the count read (short at
// the end of the file, or when it shrank) or -1 on a read error.
using ChunkRead = std::function<std::int64_t(std::uint64_t offset, std::span<std::uint8_t> destination)>;

class ChunkLending {
 public:
  // `read` serves every chunk when `fd` is not a regular file (or negative), and any chunk
  // the mapping cannot give.
  ChunkLending(int fd, ChunkRead read, std::size_t chunk_size);

  // Hands `look` the bytes from `offset`, up to `wanted` of them (at most the chunk size; fewer
  // at the end of the file or when it shrank); returns their count, or -1 on a read error
  // (`look` not run). A look cut short by a bus error is run again on the bytes read, so its
  // last run is the one that counts.
  std::int64_t lend(std::uint64_t offset, std::size_t wanted, const ByteLook& look);

  // The bytes handed to looks so far, either way.
  std::uint64_t bytes_lent() const { return bytes_lent_; }

 private:
  enum Way : std::size_t { mapping = 0, reading = 1 };

  std::int64_t lend_read(std::uint64_t offset, std::size_t wanted, const ByteLook& look);
  void end_run();

  ChunkRead read_;
  std::vector<std::uint8_t> buffer_;
  MappedWindow window_;
  Way way_;
  // Processor seconds per byte of the last run each way took; negative until measured.
  std::array<double, 2> cost_{-1, -1};
  double run_seconds_ = 0;
  double run_bytes_ = 0;
  std::size_t run_chunks_ = 0;
  std::size_t runs_since_trial_ = 0;
  std::uint64_t bytes_lent_ = 0;
};

}  // namespace vorn
