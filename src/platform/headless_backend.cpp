/*
 * Plays the console from memory: queue_event, queue_resize and queue_script fill one queue of
 * inputs, key events and size changes in the order given, and read_event drains it. A size change
 * read from the queue becomes request_resize plus a no-key event, so the console layer reads past
 * it and take_resize then reports it once. Each present stores the image and its size, which cell,
 * text_rows, cp866_row and attribute_rows read back. The type_ahead_ flag gates only
 * event_waiting, peek_event and take_waiting; read_event takes from the queue either way.
 */
#include "platform/headless_backend.h"

#include <algorithm>
#include <array>

#include "platform/cell_runs.h"
#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"

namespace vorn {

namespace {
// A console event that is no key: the console layer reads past it (a resize shows this way).
constexpr KeyEvent no_key_event{true, 0xFF, 0, 0, 0};
}  // namespace

HeadlessBackend::HeadlessBackend(ConsoleSize size) : size_(size) {}

void HeadlessBackend::queue_event(const KeyEvent& event) { queue_.emplace_back(event); }

void HeadlessBackend::queue_resize(ConsoleSize size) { queue_.emplace_back(size); }

void HeadlessBackend::queue_script(std::span<const KeyScriptStep> steps) {
  for (const KeyScriptStep& step : steps) {
    if (const auto* event = std::get_if<KeyEvent>(&step)) queue_event(*event);
    else queue_resize(std::get<ConsoleSize>(step));
  }
}

void HeadlessBackend::request_resize(ConsoleSize size) {
  size_ = size;
  // size_ changes now, while presented_size_ changes only with the next present.
  resized_ = true;
}

const ScreenCell& HeadlessBackend::cell(int row, int column) const {
  // Only the flat index is checked, by at(), which throws std::out_of_range past the end of the
  // image.
  return cells_.at(static_cast<std::size_t>(row * presented_size_.columns + column));
}

std::vector<std::string> HeadlessBackend::text_rows() const {
  std::vector<std::string> rows;
  const auto columns = static_cast<std::size_t>(presented_size_.columns);
  for (std::size_t start = 0; columns > 0 && start + columns <= cells_.size(); start += columns) {
    // Blanks at the end of a row are dropped, so a row of blanks gives an empty string.
    std::size_t end = start + columns;
    while (end > start && cells_[end - 1].character == ' ') --end;
    const std::span<const ScreenCell> cells = std::span(cells_).subspan(start, columns);
    std::string row;
    for (std::size_t i = 0; i < end - start; ++i) {
      const char32_t glyph = cell_glyph(cells, i);
      // A glyph of wide_tail is skipped, so a double-width character is written once.
      if (glyph != wide_tail) append_utf8(row, glyph);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string HeadlessBackend::cp866_row(int row) const {
  std::string bytes;
  for (int column = 0; column < presented_size_.columns; ++column) {
    const int byte = unicode_to_cp866(cell(row, column).character);
    // Unlike text_rows, every column is kept, and a character CP866 has no byte for becomes '?'.
    bytes += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return bytes;
}

std::vector<std::string> HeadlessBackend::attribute_rows() const {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::vector<std::string> rows;
  const auto columns = static_cast<std::size_t>(presented_size_.columns);
  for (std::size_t start = 0; columns > 0 && start + columns <= cells_.size(); start += columns) {
    std::string row;
    for (std::size_t i = start; i < start + columns; ++i) {
      // Attribute 0x1E, for one, gives "1E", background digit first.
      row += digits[cells_[i].attribute >> 4];
      row += digits[cells_[i].attribute & 0x0F];
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void HeadlessBackend::present(std::span<const ScreenCell> cells, ConsoleSize size) {
  cells_.assign(cells.begin(), cells.end());
  presented_size_ = size;
  ++present_count_;
}

void HeadlessBackend::present_runs(std::span<const ScreenCell> cells, ConsoleSize size,
                                   std::span<const CellRun> runs) {
  copy_cell_runs(cells, size, runs, cells_);
  presented_size_ = size;
  ++present_count_;
}

void HeadlessBackend::set_cursor(int row, int column, bool visible, bool large) {
  cursor_ = {row, column, visible, large};
}

KeyEvent HeadlessBackend::read_event() {
  // Thrown however type_ahead_ is set, once every queued input has been read.
  if (queue_.empty()) throw InputExhausted{};
  const Input input = queue_.front();
  queue_.pop_front();
  if (const auto* event = std::get_if<KeyEvent>(&input)) return *event;
  request_resize(std::get<ConsoleSize>(input));
  return no_key_event;
}

bool HeadlessBackend::event_waiting() { return type_ahead_ && !queue_.empty(); }

std::optional<KeyEvent> HeadlessBackend::peek_event() {
  if (!type_ahead_ || queue_.empty()) return std::nullopt;
  // A size change at the front hides the key events queued behind it.
  if (const auto* event = std::get_if<KeyEvent>(&queue_.front())) return *event;
  return std::nullopt;
}

void HeadlessBackend::discard_paste() {
  while (!queue_.empty()) {
    const auto* event = std::get_if<KeyEvent>(&queue_.front());
    // Stops at the first event that is not pasted, or at a size change, and leaves it queued.
    if (event == nullptr || (event->control_state & control_key::pasted) == 0) return;
    queue_.pop_front();
  }
}

bool HeadlessBackend::take_waiting(bool (*matches)(const KeyEvent&)) {
  if (!type_ahead_) return false;
  // Size changes are passed over and stay queued; the remaining inputs keep their order.
  const auto found = std::ranges::find_if(queue_, [matches](const Input& input) {
    const auto* event = std::get_if<KeyEvent>(&input);
    return event != nullptr && matches(*event);
  });
  if (found == queue_.end()) return false;
  queue_.erase(found);
  return true;
}

bool HeadlessBackend::take_resize() {
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

}  // namespace vorn
