// A headless console on which a test acts while the program waits for a key: a file appears,
// shrinks or is repointed at the moment a box or a view reads its next key event.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>

#include "platform/headless_backend.h"

namespace vorn::testing {

class ActingBackend final : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;

  // Runs `action` once, when the program reads a key event while `events_left` are queued.
  void act_when_left(std::size_t events_left, std::function<void()> action) {
    events_left_ = events_left;
    action_ = std::move(action);
  }

  KeyEvent read_event() override {
    if (action_ && queued_events() == events_left_) std::exchange(action_, nullptr)();
    return HeadlessBackend::read_event();
  }

 private:
  std::size_t events_left_ = 0;
  std::function<void()> action_;
};

}  // namespace vorn::testing
