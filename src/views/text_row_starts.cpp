#include "views/text_row_starts.h"

#include <algorithm>
#include <deque>
#include <iterator>

#include "file/file_context.h"
#include "records/file_ring.h"
#include "views/text_rows.h"

namespace vorn {
namespace {

// What the rows depend on besides the file's bytes.
struct RowLayout {
  std::int32_t file = -1;
  std::uint64_t size = 0;
  std::int32_t table = 0;
  int line_length = 0;
  std::uint8_t tabs = 0;
  std::uint8_t line_feed = 0;

  friend bool operator==(const RowLayout&, const RowLayout&) = default;
};

RowLayout current_layout() {
  const FileState& state = current_file();
  return {file_ring.current,          file_context.file_size,
          state.code_page.table_index, text_line_length(),
          static_cast<std::uint8_t>(state.tabs != 0), static_cast<std::uint8_t>(state.line_feed)};
}

// The run is kept to this many starts: some hundred pages of long lines.
constexpr std::size_t most_starts = 1 << 15;

struct RowStarts {
  RowLayout layout;
  std::deque<std::uint64_t> starts;
  // [line_free_first, line_free_last] holds no line start; empty when first > last.
  std::uint64_t line_free_first = 1;
  std::uint64_t line_free_last = 0;
  std::uint64_t epoch = 0;
};

RowStarts row_starts;

// The run, emptied first when the layout is no longer the one it was laid out under.
std::deque<std::uint64_t>& current_run() {
  const RowLayout layout = current_layout();
  if (!(row_starts.layout == layout)) {
    row_starts.layout = layout;
    forget_row_starts();
  }
  return row_starts.starts;
}

}  // namespace

std::optional<std::uint64_t> known_row_before(std::uint64_t top) {
  const std::deque<std::uint64_t>& run = current_run();
  const auto found = std::ranges::lower_bound(run, top);
  if (found == run.end() || *found != top || found == run.begin()) return std::nullopt;
  return *std::prev(found);
}

bool known_row_start(std::uint64_t offset) { return std::ranges::binary_search(current_run(), offset); }

void remember_row_starts(std::span<const std::uint64_t> starts) {
  std::deque<std::uint64_t>& run = current_run();
  if (starts.empty()) return;
  // Two runs of the same layout are one from a start they share on; they are one run when either
  // begins at a start of the other (else they may join only after rows that differ, as rows laid
  // out from two places in a long line may): what the new starts add lies before the run or
  // after it.
  const bool shared = !run.empty() && (std::ranges::binary_search(run, starts.front()) ||
                                       std::ranges::binary_search(starts, run.front()));
  if (!shared) {
    run.assign(starts.begin(), starts.end());
    return;
  }
  run.insert(run.begin(), starts.begin(), std::ranges::lower_bound(starts, run.front()));
  run.insert(run.end(), std::ranges::upper_bound(starts, run.back()), starts.end());
  // Too long: the end away from the new starts goes.
  while (run.size() > most_starts) {
    if (starts.front() < run[run.size() / 2]) {
      run.pop_back();
    } else {
      run.pop_front();
    }
  }
}

std::uint64_t line_free_from(std::uint64_t end) {
  current_run();
  const bool inside = end >= row_starts.line_free_first && end <= row_starts.line_free_last;
  return inside ? row_starts.line_free_first : end;
}

void remember_line_free(std::uint64_t from, std::uint64_t to) {
  current_run();
  const bool joins = from <= row_starts.line_free_last + 1 && to + 1 >= row_starts.line_free_first &&
                     row_starts.line_free_first <= row_starts.line_free_last;
  row_starts.line_free_first = joins ? std::min(from, row_starts.line_free_first) : from;
  row_starts.line_free_last = joins ? std::max(to, row_starts.line_free_last) : to;
}

std::uint64_t row_starts_epoch() {
  current_run();
  return row_starts.epoch;
}

void forget_row_starts() {
  ++row_starts.epoch;
  row_starts.starts.clear();
  row_starts.line_free_first = 1;
  row_starts.line_free_last = 0;
}

}  // namespace vorn
