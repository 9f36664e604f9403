#include "disasm/decode_backup.h"

#include <algorithm>
#include <array>

#include "console/screen.h"
#include "disasm/decode_lines.h"
#include "disasm/decode_options.h"
#include "nav/jump_labels.h"

namespace vorn {
namespace {

// Every start found on the way: at most one per byte of the stretch decoded.
std::array<std::uint64_t, max_bytes_width * max_screen_rows + 1> starts;

// Jump labels stay frozen for as long as one of these lives.
class ScanningOnly {
 public:
  ScanningOnly() { jump_labels_frozen = true; }
  ~ScanningOnly() { jump_labels_frozen = false; }
  ScanningOnly(const ScanningOnly&) = delete;
  ScanningOnly& operator=(const ScanningOnly&) = delete;
};

}  // namespace

std::uint64_t back_up(std::uint64_t offset, int n) {
  const auto reach = static_cast<std::uint64_t>(max_bytes_width) * static_cast<std::uint64_t>(view_rows);
  const ScanningOnly scanning;
  std::size_t count = 0;
  std::uint64_t at = offset > reach ? offset - reach : 0;
  while (at < offset && count < starts.size()) {
    starts[count++] = at;
    at += static_cast<std::uint64_t>(decode_at(at, nullptr, false));
  }
  // Counting starts from the instruction that holds the offset: when decoding went past the
  // offset, that is the last start found, and it is not one of the n.
  const std::size_t before = at > offset ? count - 1 : count;
  const auto places = static_cast<std::size_t>(std::max(n, 1));
  return before < places ? 0 : starts[before - places];
}

}  // namespace vorn
