// Conversions between UTF-16 code units and the single-byte characters of a Windows code
// page, through iconv. Code page 0 stands for the ANSI code page (CP1251), 1 for the OEM code
// page (CP866), any other number for that Windows code page ("CP<number>"). A unit the code
// page has no single byte for becomes '?', and so does every unit of a code page iconv does
// not know.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

// The UTF-16 unit of each byte of an iconv character set; -1 where the byte is undefined or
// only part of a character. Nothing when iconv does not know the set.
using ByteUnits = std::array<int, 256>;
std::optional<ByteUnits> charset_units(const char* charset);

// The iconv name of a code page number.
std::string code_page_charset(std::uint32_t code_page);
// True when iconv knows the code page.
bool code_page_known(std::uint32_t code_page);

// n bytes of UTF-16LE as n / 2 characters of the code page, written to `out` (room for n / 2).
void to_narrow(std::span<const std::uint8_t> utf16, std::uint32_t code_page, char* out);
// n characters of the code page as n UTF-16LE units (2n bytes).
std::string to_wide(std::string_view text, std::uint32_t code_page);
// One unit as a character of the code page.
std::uint8_t narrow_unit(std::uint16_t unit, std::uint32_t code_page);
// The character of the code page for each of the 65,536 units; valid until another code page
// is asked for.
const std::array<std::uint8_t, 65536>& narrow_units(std::uint32_t code_page);

// The upper-case form of a UTF-16 unit by the Unicode case rules.
std::uint16_t wide_upper(std::uint16_t unit);

}  // namespace vorn
