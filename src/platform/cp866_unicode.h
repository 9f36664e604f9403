// Conversions between the CP866 bytes of the screen image and Unicode text.
//
// The screen shows bytes 0x00-0x1F and 0x7F as the PC glyphs (smileys, arrows, the house),
// so the forward table is the one of the PC text mode rather than plain control characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// The Unicode character that shows the CP866 byte on a PC screen.
char32_t cp866_to_unicode(std::uint8_t byte);

// The CP866 byte for a Unicode character, or -1 when CP866 has none. ASCII, control
// characters included, maps to itself; the PC glyphs map back to their bytes.
int unicode_to_cp866(char32_t code);

// Appends the UTF-8 form of a Unicode character (invalid code points become U+FFFD).
void append_utf8(std::string& out, char32_t code);

// CP866 text as UTF-8, every byte through cp866_to_unicode.
std::string cp866_to_utf8(std::string_view text);

}  // namespace vorn
