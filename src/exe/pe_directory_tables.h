// The imports and the exports of the open PE image as lists (F2 and F3 in the PE header view):
// one row per imported function (library, name or ordinal, its slot's address), one per
// exported one (ordinal, name, address or forwarder). Enter goes to the slot or the function.
#pragma once

#include <cstdint>
#include <string>

#include "exe/pe_directories.h"
#include "exe/pe_image.h"

namespace vorn {

// An image address with the digits of the image's kind: 16 in PE32+, 8 in PE32.
std::string pe_address_text(const PeHeader& header, std::uint64_t address);
std::string import_row_text(const PeHeader& header, const ImportedLibrary& library, const ImportedFunction& function);
std::string export_row_text(const PeHeader& header, const ExportedFunction& function);

// Each runs its list: a file offset to go to, or -1 for Esc.
std::int64_t run_import_table();
std::int64_t run_export_table();

}  // namespace vorn
