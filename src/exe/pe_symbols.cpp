/*
 * Turns the read exports and imports into names for addresses in FileSymbols. Each address is the
 * image base plus the export's RVA or the import's slot RVA. add_pe_symbols adds all exports
 * first, then all imports, and calls finish() once after the last add.
 */
#include "exe/pe_symbols.h"

#include <string>

namespace vorn {

namespace {

// "library#ordinal", or "#ordinal" when the library has no name.
std::string ordinal_name(std::string_view library, std::uint32_t ordinal) {
  // Example: ("MYLIB.dll", 7) gives "MYLIB.dll#7", and an empty library with 7 gives "#7".
  std::string name(library);
  name += '#';
  name += std::to_string(ordinal);
  return name;
}

std::string export_name(const ExportTable& exports, const ExportedFunction& function) {
  // The ordinal here already includes the ordinal base, so the name shows the ordinal a caller
  // would import by.
  return function.name.empty() ? ordinal_name(exports.library_name, function.ordinal) : function.name;
}

// "library!function" or "library!#ordinal"; empty for a function whose name cannot be read.
std::string import_name(const ImportedLibrary& library, const ImportedFunction& function) {
  const std::string function_part = function.by_ordinal ? ordinal_name({}, function.ordinal) : function.name;
  // A readable function with no library name stays bare, for example "#7". An unreadable one stays
  // empty and is passed to add as it is.
  if (function_part.empty() || library.name.empty()) return function_part;
  return library.name + "!" + function_part;
}

void add_exports(const ExportTable& exports, std::uint64_t image_base, FileSymbols& symbols) {
  for (const ExportedFunction& function : exports.functions) {
    // Forwarded exports are passed over, because their code lives in another library.
    if (!function.forwarder.empty()) continue;
    symbols.add(image_base + function.rva, export_name(exports, function), SymbolKind::exported);
  }
}

void add_imports(std::span<const ImportedLibrary> imports, std::uint64_t image_base, FileSymbols& symbols) {
  for (const ImportedLibrary& library : imports) {
    for (const ImportedFunction& function : library.functions) {
      symbols.add(image_base + function.slot_rva, import_name(library, function), SymbolKind::imported);
    }
  }
}

}  // namespace

void add_pe_symbols(std::span<const ImportedLibrary> imports, const ExportTable& exports, std::uint64_t image_base,
                    FileSymbols& symbols) {
  add_exports(exports, image_base, symbols);
  add_imports(imports, image_base, symbols);
  symbols.finish();
}

}  // namespace vorn
