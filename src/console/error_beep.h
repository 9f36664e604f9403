// The error beep: sounds through the console at most once in two seconds.
#pragma once

#include <cstdint>

namespace vorn {

// Sounds the beep unless the beep setting is off or the last beep was less than 2 s ago.
void error_beep();

// Milliseconds of a monotonic clock; the beep's two-second rule reads it.
using MillisecondClock = std::int64_t (*)();
// Replaces the clock (nullptr: the steady clock) and forgets the last beep.
void reset_error_beep(MillisecondClock clock = nullptr);

}  // namespace vorn
