/*
 * Turns single bytes and UTF-16 units into screen characters through the display_translation
 * hooks, falling back to the byte itself or a CP866 lookup.
 */
#include "views/display_translation.h"

#include "platform/cp866_unicode.h"

namespace vorn {

DisplayTranslation display_translation;

std::uint8_t display_char(std::uint8_t byte) {
  return display_translation.byte_char != nullptr ? display_translation.byte_char(byte) : byte;
}

std::uint8_t display_unit(std::uint16_t unit) {
  if (display_translation.unit_char != nullptr) return display_translation.unit_char(unit);
  // A negative result means CP866 has no character for the unit, shown as '?'.
  const int character = unicode_to_cp866(unit);
  return character < 0 ? static_cast<std::uint8_t>('?') : static_cast<std::uint8_t>(character);
}

}  // namespace vorn
