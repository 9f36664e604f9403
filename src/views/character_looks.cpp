/*
 * Defines the cache of recent looks and builds a look, code included, afresh.
 */
#include "views/character_looks.h"

#include "platform/unicode_text.h"
#include "platform/utf8_text.h"

namespace vorn {

std::array<CharacterLook, kept_looks> recent_looks{};

CharacterLook look_up(char32_t code) { return {code, visible_character(code), utf8_cells(code)}; }

}  // namespace vorn
