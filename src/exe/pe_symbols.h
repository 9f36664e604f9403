// The exports and imports of a PE image as names of its addresses: each export at its
// function's address (by name, or "library#ordinal" / "#ordinal" for one without a name;
// forwarders are passed over, as their code lives in another library), and each import at its
// import-address-table slot as "KERNEL32.dll!ExitProcess" or "USER32.dll!#30", so that a call
// through the slot reads by name.
#pragma once

#include <cstdint>
#include <span>

#include "exe/file_symbols.h"
#include "exe/pe_directories.h"

namespace vorn {

// Adds the exports and imports, read from an image loaded at `image_base`, to `symbols` and
// finishes the table.
void add_pe_symbols(std::span<const ImportedLibrary> imports, const ExportTable& exports, std::uint64_t image_base,
                    FileSymbols& symbols);

}  // namespace vorn
