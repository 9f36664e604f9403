// How the views turn file bytes and UTF-16 units into screen characters. The code-page layer
// installs its tables; until then bytes are shown as they are ("As Is") and UTF-16 units
// through the console's own character set.
#pragma once

#include <cstdint>

namespace vorn {

struct DisplayTranslation {
  std::uint8_t (*byte_char)(std::uint8_t byte) = nullptr;
  std::uint8_t (*unit_char)(std::uint16_t unit) = nullptr;
};

extern DisplayTranslation display_translation;

std::uint8_t display_char(std::uint8_t byte);
std::uint8_t display_unit(std::uint16_t unit);

}  // namespace vorn
