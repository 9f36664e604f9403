/*
 * Serves reads of an in-memory byte span, copying only what lies past the offset.
 */
#include "exe/image_source.h"

#include <algorithm>

namespace vorn {

std::int64_t MemorySource::read(std::uint64_t offset, std::span<std::uint8_t> destination) {
  if (offset >= bytes_.size()) return 0;
  // Example: 10 bytes, offset 8 and a 4-byte buffer give a count of 2.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(destination.size(), bytes_.size() - offset));
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, destination.begin());
  return static_cast<std::int64_t>(count);
}

}  // namespace vorn
