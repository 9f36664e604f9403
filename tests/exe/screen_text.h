// What the tests of the executable views look for on the screen a headless run left.
#pragma once

#include <string>
#include <string_view>

#include "headless_run.h"

namespace vorn::testing {

inline bool screen_shows(const HeadlessRun& run, std::string_view text) {
  for (const std::string& row : run.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace vorn::testing
