// vorn-tables: writes the translation-table file and the character-set file from their
// readable source (tables.txt).
//
//   vorn-tables SOURCE XLT_FILE CHV_FILE
//
// Every table is derived from its character set with iconv: the display table shows each byte
// as the CP866 glyph of its character (or the nearest glyph the source names), the keyboard
// table turns each CP866 character back into the byte that shows it, and the upper-case table
// folds each byte to the byte of its upper-case character where their glyphs fold alike.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "matching/case_folding.h"
#include "platform/code_page_conversion.h"
#include "platform/cp866_unicode.h"
#include "views/code_pages.h"

namespace {

using Bytes = std::array<std::uint8_t, 256>;

struct TableSource {
  std::string name;
  std::string charset;
};

struct Source {
  std::vector<TableSource> tables;
  std::map<char32_t, std::uint8_t> nearest;  // character CP866 lacks -> glyph byte
};

// Decodes well-formed UTF-8 (the source file is ours).
std::u32string utf8_decode(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += code;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::uint8_t cp866_byte(char32_t code) {
  const int byte = vorn::unicode_to_cp866(code);
  if (byte < 0) throw std::runtime_error("not a CP866 character in the source");
  return static_cast<std::uint8_t>(byte);
}

Source read_source(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  Source source;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("table ", 0) == 0) {
      const auto bar = line.find('|');
      if (bar == std::string::npos) throw std::runtime_error("table line without '|': " + line);
      const TableSource table{trim(line.substr(6, bar - 6)), trim(line.substr(bar + 1))};
      if (table.name.empty() || table.name.size() > 15) throw std::runtime_error("bad table name: " + line);
      source.tables.push_back(table);
    } else if (line.rfind("near ", 0) == 0) {
      const std::u32string rest = utf8_decode(line.substr(5));
      if (rest.size() < 3 || rest[1] != U' ') throw std::runtime_error("bad near line: " + line);
      const std::uint8_t glyph = cp866_byte(rest[0]);
      for (char32_t code : rest.substr(2)) source.nearest[code] = glyph;
    }
  }
  if (source.tables.empty() || source.tables.size() > 15) throw std::runtime_error("need 1 to 15 tables");
  return source;
}

// The character of each byte of a character set; nothing where the set leaves the byte undefined.
std::array<std::optional<char32_t>, 256> characters_of(const std::string& charset) {
  const auto units = vorn::charset_units(charset.c_str());
  if (!units) throw std::runtime_error("iconv does not know " + charset);
  std::array<std::optional<char32_t>, 256> out{};
  for (std::size_t byte = 0; byte < out.size(); ++byte)
    if ((*units)[byte] >= 0) out[byte] = static_cast<char32_t>((*units)[byte]);
  return out;
}

bool is_control(char32_t code) { return code < 0x20 || code == 0x7F; }

// A control character is shown as the byte itself, as without a table.
std::optional<std::uint8_t> exact_glyph(std::uint8_t byte, const std::optional<char32_t>& code) {
  if (!code) return std::nullopt;
  if (is_control(*code)) return byte;
  const int glyph = vorn::unicode_to_cp866(*code);
  if (glyph < 0) return std::nullopt;
  return static_cast<std::uint8_t>(glyph);
}

struct Table {
  Bytes display{};
  Bytes keyboard{};
  Bytes upper{};
};

Table make_table(const TableSource& source, const Source& all) {
  const auto characters = characters_of(source.charset);
  Table table;
  std::array<bool, 256> exact{};
  for (int byte = 0; byte < 256; ++byte) {
    const auto index = static_cast<std::size_t>(byte);
    const auto glyph = exact_glyph(static_cast<std::uint8_t>(byte), characters[index]);
    exact[index] = glyph.has_value();
    std::uint8_t shown = '?';
    if (glyph) {
      shown = *glyph;
    } else if (characters[index]) {
      const auto near = all.nearest.find(*characters[index]);
      if (near != all.nearest.end()) shown = near->second;
    }
    table.display[index] = shown;
  }
  // Typing a character gives the byte that shows it exactly, else a byte shown as its nearest
  // glyph, else the character's own code.
  for (int typed = 0; typed < 256; ++typed) {
    std::optional<int> exact_byte;
    std::optional<int> near_byte;
    for (int byte = 255; byte >= 0; --byte) {
      const auto index = static_cast<std::size_t>(byte);
      if (table.display[index] != typed) continue;
      (exact[index] ? exact_byte : near_byte) = byte;
    }
    table.keyboard[static_cast<std::size_t>(typed)] =
        static_cast<std::uint8_t>(exact_byte.value_or(near_byte.value_or(typed)));
  }
  for (int byte = 0; byte < 256; ++byte) {
    const auto index = static_cast<std::size_t>(byte);
    table.upper[index] = static_cast<std::uint8_t>(byte);
    if (!characters[index]) continue;
    const auto upper = static_cast<char32_t>(vorn::wide_upper(static_cast<std::uint16_t>(*characters[index])));
    if (upper == *characters[index]) continue;
    for (int other = 0; other < 256; ++other) {
      const auto other_index = static_cast<std::size_t>(other);
      // Folded only where the shown glyphs fold the same way, so that a search that ignores
      // case finds what the screen suggests.
      if (characters[other_index] == upper &&
          table.display[other_index] == vorn::case_folding[table.display[index]]) {
        table.upper[index] = static_cast<std::uint8_t>(other);
        break;
      }
    }
  }
  return table;
}

void append_le16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

std::string xlat_file(const Source& source) {
  std::string out("VornXlat\0\0\0\0\0\0", 14);
  append_le16(out, 0x4005);
  for (const TableSource& table_source : source.tables) {
    std::string name = table_source.name;
    name.resize(16, '\0');
    out += name;
    const Table table = make_table(table_source, source);
    for (const Bytes* part : {&table.display, &table.keyboard, &table.upper})
      out.append(reinterpret_cast<const char*>(part->data()), part->size());
  }
  return out;
}

std::string chv_file() {
  std::string out("VornCHV\0\0\0\0\0\0\0", 14);
  append_le16(out, 0x2707);
  std::string name = "Vorn strings";
  name.resize(16, '\0');
  out += name;
  for (const vorn::CharacterSet& set : vorn::built_in_character_sets)
    out.append(reinterpret_cast<const char*>(set.data()), set.size());
  return out;
}

void write_file(const char* path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: vorn-tables SOURCE XLT_FILE CHV_FILE\n", stderr);
    return 2;
  }
  try {
    if (vorn::wide_upper(0x0430) != 0x0410) throw std::runtime_error("no Unicode upper-casing (C.UTF-8 locale)");
    const Source source = read_source(argv[1]);
    write_file(argv[2], xlat_file(source));
    write_file(argv[3], chv_file());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "vorn-tables: %s\n", failure.what());
    return 1;
  }
  return 0;
}
