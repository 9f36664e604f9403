// The colours of a Decode line, worked out from its characters alone, so that names and
// comments that others put into the line are coloured too; and the highlight of a text that
// the user asked for (Alt-L).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorn {

inline constexpr int mnemonic_field_width = 12;

// Colours `text` (a whole line, column 0 unused, the mnemonic field at `mnemonic_column`) into
// `attributes`, which hold the normal colour; nothing changes unless the colouring setting is on.
void colour_decode_line(std::string_view text, std::span<std::uint8_t> attributes, int mnemonic_column);

// Sets the text to highlight; an empty text ends the highlight.
void set_decode_highlight(std::string_view text);

// Puts the highlight background under every occurrence of the highlight text from the
// mnemonic column on; the characters keep their foreground.
void highlight_decode_line(std::string_view text, std::span<std::uint8_t> attributes, int mnemonic_column);

}  // namespace vorn
