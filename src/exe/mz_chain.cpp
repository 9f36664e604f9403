/*
 * Records MZ headers as chain elements and finds the one that covers a file offset, searching from
 * the last appended.
 */
#include "exe/mz_chain.h"

#include "exe/byte_fields.h"

namespace vorn {

void MzChain::append(std::uint64_t start, const MzHeader& header) {
  const std::uint64_t end = start + round_up(mz_image_size(header), 512);
  const auto load_module_start = static_cast<std::uint32_t>(start + 16 * std::uint32_t{header.header_paragraphs});
  elements_.push_back({start, end, load_module_start, static_cast<std::uint32_t>(elements_.size())});
}

int MzChain::find(std::uint64_t offset) const {
  for (std::size_t i = elements_.size(); i > 0; --i) {
    const MzChainElement& element = elements_[i - 1];
    // Searching from the back lets a later element win where ends touch, since both bounds are
    // inclusive.
    if (element.start <= offset && offset <= element.end) return static_cast<int>(i - 1);
  }
  return -1;
}

}  // namespace vorn
