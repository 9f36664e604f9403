// The screen image read back as CP866 bytes, the form the program's own texts are written in.
#pragma once

#include <cstdint>

#include "console/screen.h"
#include "platform/cp866_unicode.h"

namespace vorn::testing {

// The CP866 byte of the character at (row, col), '?' for one CP866 lacks.
inline std::uint8_t image_byte(int row, int col) {
  const int byte = unicode_to_cp866(cell_address(row, col)->character);
  return static_cast<std::uint8_t>(byte < 0 ? '?' : byte);
}

}  // namespace vorn::testing
