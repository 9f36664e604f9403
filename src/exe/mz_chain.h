// The chain of MZ headers of a DOS file: the DOS image at offset 0 and the MZ images (overlays)
// that follow it, in ascending offsets.
#pragma once

#include <cstdint>
#include <vector>

#include "exe/mz_header.h"

namespace vorn {

struct MzChainElement {
  std::uint64_t start = 0;              // file offset of the MZ header
  std::uint64_t end = 0;                // start + image size rounded up to 512
  std::uint32_t load_module_start = 0;  // start + 16 x header paragraphs
  std::uint32_t sequence = 0;           // 0 for the first element
};

class MzChain {
 public:
  // A file whose headers do not stop advancing would give one element per 16 bytes; the walk
  // stops here instead.
  static constexpr std::size_t max_elements = 1024;

  void append(std::uint64_t start, const MzHeader& header);
  // The element containing `offset` (both ends inclusive), the highest first; -1 for none.
  int find(std::uint64_t offset) const;
  const std::vector<MzChainElement>& elements() const { return elements_; }
  bool full() const { return elements_.size() >= max_elements; }

 private:
  std::vector<MzChainElement> elements_;
};

}  // namespace vorn
