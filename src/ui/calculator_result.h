// The calculator's last result, which '$' types into the number fields of the line editor.
// The calculator window sets it; it lives for the whole run.
#pragma once

#include <cstdint>

namespace vorn {

struct CalculatorResult {
  std::uint64_t value = 0;
};

extern CalculatorResult calculator_result;

}  // namespace vorn
