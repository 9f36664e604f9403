#include "ui/calculator_result.h"

namespace vorn {

CalculatorResult calculator_result;

}  // namespace vorn
