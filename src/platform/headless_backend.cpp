#include "platform/headless_backend.h"

namespace vorn {

namespace {
// A console event that is no key: the console layer reads past it (a resize shows this way).
constexpr KeyEvent no_key_event{true, 0xFF, 0, 0, 0};
}  // namespace

HeadlessBackend::HeadlessBackend(ConsoleSize size) : size_(size) {}

void HeadlessBackend::queue_event(const KeyEvent& event) { queue_.emplace_back(event); }

void HeadlessBackend::queue_resize(ConsoleSize size) { queue_.emplace_back(size); }

void HeadlessBackend::request_resize(ConsoleSize size) {
  size_ = size;
  resized_ = true;
}

const ScreenCell& HeadlessBackend::cell(int row, int column) const {
  return cells_.at(static_cast<std::size_t>(row * presented_size_.columns + column));
}

void HeadlessBackend::present(std::span<const ScreenCell> cells, ConsoleSize size) {
  cells_.assign(cells.begin(), cells.end());
  presented_size_ = size;
  ++present_count_;
}

void HeadlessBackend::set_cursor(int row, int column, bool visible, bool large) {
  cursor_ = {row, column, visible, large};
}

KeyEvent HeadlessBackend::read_event() {
  if (queue_.empty()) throw InputExhausted{};
  const Input input = queue_.front();
  queue_.pop_front();
  if (const auto* event = std::get_if<KeyEvent>(&input)) return *event;
  request_resize(std::get<ConsoleSize>(input));
  return no_key_event;
}

bool HeadlessBackend::event_waiting() { return type_ahead_ && !queue_.empty(); }

void HeadlessBackend::discard_events() {
  if (type_ahead_) queue_.clear();
}

bool HeadlessBackend::take_resize() {
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

}  // namespace vorn
