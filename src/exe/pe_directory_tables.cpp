/*
 * Builds the import and export lists of the open PE image for the row-table viewer. Each list is a
 * RowTable with a caption, a width, a row count, a formatter for row i and a function giving the
 * file range that Enter goes to, and run_row_table then runs it. Rows are read from
 * executable.image when each one is asked for. Imports are first flattened into (library,
 * function) index pairs, because the table counts flat rows while the data is nested.
 */
#include "exe/pe_directory_tables.h"

#include <utility>
#include <vector>

#include "exe/executable_state.h"
#include "exe/row_table.h"
#include "file/file_context.h"
#include "ui/format_text.h"

namespace vorn {

namespace {

// The captions line up with the row formats below: library 16 and function 30 columns for imports,
// ordinal 7 and name 32 for exports, each column followed by one space.
constexpr std::string_view import_caption = "Library          Function                       Slot";
constexpr std::string_view export_caption = "Ordinal Name                             Address";
constexpr int import_width = 66;
constexpr int export_width = 66;

using u64 = unsigned long long;
using FileRange = std::pair<std::uint64_t, std::uint64_t>;

// Dereferences the image without a test, so both lists may run only while a PE image is loaded.
const PeImage& image() { return *executable.image.pe; }
const std::vector<ExportedFunction>& exported() { return executable.image.exports.functions; }

// The `size` bytes at an RVA as a file range; size 0 when the file does not hold them all.
FileRange rva_range(std::uint32_t rva, std::uint64_t size) {
  const std::uint32_t offset = image().rva_to_offset(rva);
  // A target that is only partly held gives no range: an 8-byte slot whose RVA lies 4 bytes before
  // the end of its section's mapped part yields {0, 0}, so Enter has nowhere to go.
  if (offset == no_rva || image().mapped_run(rva) < size) return {0, 0};
  return {offset, size};
}

// Every imported function as (library, function) indexes, in the order of the tables.
std::vector<std::pair<std::size_t, std::size_t>> import_rows() {
  // Libraries holding 2 and 1 functions give (0,0), (0,1), (1,0).
  std::vector<std::pair<std::size_t, std::size_t>> rows;
  const std::vector<ImportedLibrary>& libraries = executable.image.imports;
  for (std::size_t l = 0; l < libraries.size(); ++l) {
    for (std::size_t f = 0; f < libraries[l].functions.size(); ++f) rows.emplace_back(l, f);
  }
  return rows;
}

}  // namespace

std::string pe_address_text(const PeHeader& header, std::uint64_t address) {
  // Zero-padded to the image's width: base 0x140000000 plus slot 0x2000 shows 0000000140002000 in
  // PE32+, and 0x400000 plus 0x2000 shows 00402000 in PE32.
  return header.is_pe32_plus() ? format_text("%.16llX", static_cast<u64>(address))
                               : format_text("%.8llX", static_cast<u64>(address));
}

std::string import_row_text(const PeHeader& header, const ImportedLibrary& library, const ImportedFunction& function) {
  // Ordinal imports show "#" and the number, and unreadable names show "?". The precision in
  // %-16.16s and %-30.30s cuts longer names so the columns stay aligned.
  const std::string name = function.by_ordinal ? format_text("#%u", unsigned{function.ordinal})
                           : function.name.empty() ? std::string("?")
                                                   : function.name;
  const std::string library_name = library.name.empty() ? std::string("?") : library.name;
  return format_text("%-16.16s %-30.30s %s", library_name.c_str(), name.c_str(),
                     pe_address_text(header, header.image_base + function.slot_rva).c_str());
}

std::string export_row_text(const PeHeader& header, const ExportedFunction& function) {
  // A forwarded export has no address in this image, so its column shows "-> " and the forwarder
  // text instead.
  const std::string place = function.forwarder.empty() ? pe_address_text(header, header.image_base + function.rva)
                                                       : "-> " + function.forwarder;
  return format_text("%7u %-32.32s %s", function.ordinal, function.name.c_str(), place.c_str());
}

std::int64_t run_import_table() {
  const std::vector<std::pair<std::size_t, std::size_t>> rows = import_rows();
  // Maps flat row i back into the nested vectors. rows is captured by reference, so the table must
  // not outlive this call, and it does not, since run_row_table returns first.
  const auto function_of = [&rows](std::size_t i) -> const ImportedFunction& {
    return executable.image.imports[rows[i].first].functions[rows[i].second];
  };
  const RowTable table{import_caption, import_width, rows.size(),
                       [&rows, &function_of](std::size_t i) {
                         return import_row_text(image().header(), executable.image.imports[rows[i].first], function_of(i));
                       },
                       [&function_of](std::size_t i) {
                         // Enter on an import selects its whole slot: 8 bytes in PE32+, 4 in PE32.
                         return rva_range(function_of(i).slot_rva, image().header().pointer_size());
                       },
                       "HeaderPE"};
  return run_row_table(table);
}

std::int64_t run_export_table() {
  const RowTable table{export_caption, export_width, exported().size(),
                       [](std::size_t i) { return export_row_text(image().header(), exported()[i]); },
                       [](std::size_t i) -> FileRange {
                         const ExportedFunction& function = exported()[i];
                         // Forwarded exports get no target; any other export needs only its first
                         // byte held by the file.
                         if (!function.forwarder.empty()) return {0, 0};
                         return rva_range(function.rva, 1);
                       },
                       "HeaderPE"};
  return run_row_table(table);
}

}  // namespace vorn
