// The tables a PE32 or PE32+ image lists in its data directories that the viewer reads: the
// imports (by library: functions by name or ordinal, each with its import-address-table slot)
// and the exports (ordinals, names, forwarders). Everything is read through the image model
// and bounded by the file: RVAs that map to nothing, names without a terminating zero, counts
// larger than the file and tables that wrap around end the reading, never a read outside the
// file or an allocation beyond what the file's size allows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exe/image_source.h"
#include "exe/pe_image.h"

namespace vorn {

inline constexpr std::size_t export_directory_index = 0;
inline constexpr std::size_t import_directory_index = 1;
// The longest name read; a longer one counts as unterminated.
inline constexpr std::size_t longest_pe_name = 1024;

// The name of data directory `index` ("Export", "Import", ...); empty past the sixteen.
std::string_view data_directory_name(std::size_t index);

struct ImportedFunction {
  std::string name;           // empty for an import by ordinal or a name that cannot be read
  std::uint16_t ordinal = 0;  // the ordinal of an import by ordinal, else the name's hint
  bool by_ordinal = false;
  std::uint32_t slot_rva = 0;  // its slot in the import address table
};

struct ImportedLibrary {
  std::string name;  // empty when it cannot be read
  std::vector<ImportedFunction> functions;
};

struct ExportedFunction {
  std::uint32_t ordinal = 0;  // with the ordinal base added
  std::uint32_t rva = 0;
  std::string name;       // empty for an export by ordinal only
  std::string forwarder;  // "LIBRARY.Function" of an export that another library holds
};

struct ExportTable {
  std::string library_name;
  std::uint32_t ordinal_base = 0;
  // By ordinal; a function with several names has a row for each.
  std::vector<ExportedFunction> functions;
};

std::vector<ImportedLibrary> read_imports(ByteSource& source, const PeImage& image);
ExportTable read_exports(ByteSource& source, const PeImage& image);

}  // namespace vorn
