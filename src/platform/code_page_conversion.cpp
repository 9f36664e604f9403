/*
 * Converts between single-byte code pages and UTF-16 units through iconv. charset_units asks iconv
 * for the unit of each of the 256 bytes; build_map turns those into two lookup tables kept in one
 * static CodePageMap. The map is rebuilt only when another code page is asked for, so to_narrow,
 * to_wide and narrow_unit are table lookups. The table that narrow_units returns is rewritten in
 * place by such a rebuild. wide_upper upper-cases a unit with a C.UTF-8 locale made on first use.
 */
#include "platform/code_page_conversion.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <array>
#include <memory>

namespace vorn {
namespace {

// Both directions of one single-byte code page: the unit of each byte, and the byte of each
// unit ('?' where the code page has none). Built from 256 conversions, kept for the last code
// page asked for: a scan converts megabytes with the same one.
struct CodePageMap {
  std::uint32_t code_page = 0;
  bool known = false;
  std::array<std::uint16_t, 256> unit_of_byte{};
  std::array<std::uint8_t, 65536> byte_of_unit{};
};

struct IconvHandle {
  iconv_t handle;
  explicit IconvHandle(const char* to, const char* from) : handle(iconv_open(to, from)) {}
  ~IconvHandle() {
    if (valid()) iconv_close(handle);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  bool valid() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

// The unit of one byte of the code page, or none when the byte is undefined or needs more.
int unit_of(IconvHandle& converter, std::uint8_t byte) {
  char in_byte = static_cast<char>(byte);
  std::array<unsigned char, 8> out{};
  char* in_ptr = &in_byte;
  auto* out_ptr = reinterpret_cast<char*>(out.data());
  std::size_t in_left = 1;
  std::size_t out_left = out.size();
  // The call with no input resets iconv's shift state, so no byte is read in the state the one
  // before left.
  iconv(converter.handle, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter.handle, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return -1;
  // Only a byte that gives exactly one UTF-16 unit counts; 0x41 in CP1251 gives 41 00, unit
  // 0x0041.
  if (out.size() - out_left != 2) return -1;
  return out[0] | out[1] << 8;
}

void build_map(CodePageMap& map, std::uint32_t code_page) {
  map.code_page = code_page;
  // Unset entries hold '?': a unit no byte gives narrows to '?', and an undefined byte widens to
  // U+003F.
  map.byte_of_unit.fill('?');
  map.unit_of_byte.fill('?');
  const std::optional<ByteUnits> units = charset_units(code_page_charset(code_page).c_str());
  map.known = units.has_value();
  if (!map.known) return;
  // Highest byte first, so a unit two bytes share maps back to the lower one.
  for (int byte = 255; byte >= 0; --byte) {
    const int unit = (*units)[static_cast<std::size_t>(byte)];
    if (unit < 0) continue;
    map.unit_of_byte[static_cast<std::size_t>(byte)] = static_cast<std::uint16_t>(unit);
    map.byte_of_unit[static_cast<std::size_t>(unit)] = static_cast<std::uint8_t>(byte);
  }
}

const CodePageMap& map_for(std::uint32_t code_page) {
  static std::unique_ptr<CodePageMap> map;
  // Alternating between two code pages rebuilds the map on each switch.
  if (!map || map->code_page != code_page) {
    if (!map) map = std::make_unique<CodePageMap>();
    build_map(*map, code_page);
  }
  return *map;
}

struct UnicodeLocale {
  locale_t handle = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  UnicodeLocale() = default;
  ~UnicodeLocale() {
    if (handle != nullptr) freelocale(handle);
  }
  UnicodeLocale(const UnicodeLocale&) = delete;
  UnicodeLocale& operator=(const UnicodeLocale&) = delete;
};

}  // namespace

std::optional<ByteUnits> charset_units(const char* charset) {
  IconvHandle converter("UTF-16LE", charset);
  if (!converter.valid()) return std::nullopt;
  ByteUnits units{};
  for (int byte = 0; byte < 256; ++byte) units[static_cast<std::size_t>(byte)] = unit_of(converter, static_cast<std::uint8_t>(byte));
  return units;
}

std::string code_page_charset(std::uint32_t code_page) {
  if (code_page == 0) return "CP1251";
  if (code_page == 1) return "CP866";
  // Other numbers name the iconv charset directly: 437 gives "CP437".
  return "CP" + std::to_string(code_page);
}

// False when iconv cannot open the charset; the tables then hold only '?'.
bool code_page_known(std::uint32_t code_page) { return map_for(code_page).known; }

void to_narrow(std::span<const std::uint8_t> utf16, std::uint32_t code_page, char* out) {
  const CodePageMap& map = map_for(code_page);
  // An odd last byte is ignored; out gets one byte per unit and no terminator.
  const std::size_t units = utf16.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const auto unit = static_cast<std::uint16_t>(utf16[2 * i] | utf16[2 * i + 1] << 8);
    out[i] = static_cast<char>(map.byte_of_unit[unit]);
  }
}

std::string to_wide(std::string_view text, std::uint32_t code_page) {
  const CodePageMap& map = map_for(code_page);
  std::string out;
  out.reserve(2 * text.size());
  for (char c : text) {
    const std::uint16_t unit = map.unit_of_byte[static_cast<std::uint8_t>(c)];
    // Low byte first, so the result is UTF-16LE, twice the length of the text.
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
  return out;
}

std::uint8_t narrow_unit(std::uint16_t unit, std::uint32_t code_page) { return narrow_units(code_page)[unit]; }

const std::array<std::uint8_t, 65536>& narrow_units(std::uint32_t code_page) { return map_for(code_page).byte_of_unit; }

std::uint16_t wide_upper(std::uint16_t unit) {
  static const UnicodeLocale unicode;
  // Without the locale, only ASCII units are upper-cased, through the current locale.
  if (unicode.handle == nullptr) return unit < 0x80 ? static_cast<std::uint16_t>(towupper(unit)) : unit;
  const auto upper = towupper_l(unit, unicode.handle);
  // A result beyond 0xFFFF does not fit one unit, so the unit is kept as it was.
  return upper <= 0xFFFF ? static_cast<std::uint16_t>(upper) : unit;
}

}  // namespace vorn
