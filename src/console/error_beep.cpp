/*
 * Sounds the console beep for errors, held back by a replaceable millisecond clock: error_beep
 * compares that clock with the last beep's time, and reset_error_beep swaps the clock and clears
 * that time.
 */
#include "console/error_beep.h"

#include <chrono>
#include <optional>

#include "console/screen.h"
#include "records/settings.h"

namespace vorn {
namespace {

constexpr std::int64_t beep_interval_ms = 2000;

std::int64_t steady_milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

MillisecondClock beep_clock = steady_milliseconds;
std::optional<std::int64_t> last_beep_ms;

}  // namespace

void error_beep() {
  if (!is_on(settings.beep)) return;
  const std::int64_t now = beep_clock();
  // The first call after a reset always sounds; a call 1999 ms after the last beep is skipped.
  if (last_beep_ms && now - *last_beep_ms < beep_interval_ms) return;
  last_beep_ms = now;
  console_backend().beep();
}

void reset_error_beep(MillisecondClock clock) {
  beep_clock = clock ? clock : steady_milliseconds;
  last_beep_ms.reset();
}

}  // namespace vorn
