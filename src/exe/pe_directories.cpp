#include "exe/pe_directories.h"

#include <algorithm>
#include <array>
#include <optional>

#include "exe/byte_fields.h"

namespace vorn {

namespace {

constexpr std::array<std::string_view, data_directory_count> directory_names = {
    "Export",       "Import",     "Resource",     "Exception", "Security",   "Base reloc",
    "Debug",        "Architecture", "Global ptr", "TLS",       "Load config", "Bound import",
    "IAT",          "Delay import", "COM runtime", "Reserved"};

constexpr std::size_t import_descriptor_size = 20;
constexpr std::size_t export_directory_size = 40;
constexpr std::uint64_t largest_rva = 0xFFFFFFFF;
// Slots of a lookup table read at once.
constexpr std::size_t thunks_per_read = 64;

// Reads the image's tables by RVA, across the sections they span, never past what the file
// holds; the names it returns together hold at most as many bytes as the file.
class TableReader {
 public:
  TableReader(ByteSource& source, const PeImage& image)
      : source_(source), image_(image), name_budget_(source.size()) {}

  // `size` bytes from `rva` on; fewer when the image maps no more of them or the read fails.
  std::vector<std::uint8_t> bytes(std::uint64_t rva, std::uint64_t size) {
    std::vector<std::uint8_t> out;
    size = std::min(size, source_.size());
    out.reserve(size);
    while (out.size() < size && rva <= largest_rva) {
      const std::uint64_t run = image_.mapped_run(static_cast<std::uint32_t>(rva));
      if (run == 0) break;
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(run, size - out.size()));
      const std::size_t start = out.size();
      out.resize(start + take);
      const std::int64_t count = read(image_.rva_to_offset(static_cast<std::uint32_t>(rva)), std::span(out).subspan(start));
      if (count < static_cast<std::int64_t>(take)) {
        out.resize(start + static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
        break;
      }
      rva += take;
    }
    return out;
  }

  // The zero-terminated name at `rva`; none when it maps to nothing, has no zero within the
  // longest name, or the names read so far have used up the file's size.
  std::optional<std::string> name(std::uint64_t rva) {
    if (rva == 0) return std::nullopt;
    const std::vector<std::uint8_t> text = bytes(rva, longest_pe_name + 1);
    const auto end = std::find(text.begin(), text.end(), 0);
    if (end == text.end()) return std::nullopt;
    const auto length = static_cast<std::uint64_t>(end - text.begin());
    if (length > name_budget_) return std::nullopt;
    name_budget_ -= length;
    return std::string(text.begin(), end);
  }

  std::uint64_t file_size() const { return source_.size(); }

 private:
  // Reads through a block of the file kept from the last read, so that the many small reads of
  // a large table (a name, a slot at a time) cost few reads of the file.
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) {
    if (destination.size() > cache_size) return source_.read(offset, destination);
    if (offset < cache_start_ || offset + destination.size() > cache_start_ + cache_.size()) {
      cache_.resize(cache_size);
      const std::int64_t count = source_.read(offset, cache_);
      cache_.resize(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
      cache_start_ = offset;
      if (count < 0) return count;
    }
    const std::size_t at = static_cast<std::size_t>(offset - cache_start_);
    const std::size_t count = std::min(destination.size(), cache_.size() - at);
    std::copy_n(cache_.begin() + static_cast<std::ptrdiff_t>(at), count, destination.begin());
    return static_cast<std::int64_t>(count);
  }

  static constexpr std::size_t cache_size = 0x10000;
  ByteSource& source_;
  const PeImage& image_;
  std::uint64_t name_budget_;
  std::vector<std::uint8_t> cache_;
  std::uint64_t cache_start_ = 0;
};

// The function a slot of a lookup table stands for: an ordinal, or the RVA of a hint and a name.
ImportedFunction imported_function(TableReader& reader, const PeHeader& header, std::uint64_t slot,
                                   std::uint32_t slot_rva) {
  ImportedFunction function;
  function.slot_rva = slot_rva;
  const std::uint64_t ordinal_flag = std::uint64_t{1} << (header.pointer_size() * 8 - 1);
  if ((slot & ordinal_flag) != 0) {
    function.by_ordinal = true;
    function.ordinal = static_cast<std::uint16_t>(slot);
    return function;
  }
  if (slot > largest_rva) return function;
  const std::vector<std::uint8_t> hint = reader.bytes(slot, 2);
  function.ordinal = word_field(hint, 0);
  function.name = reader.name(slot + 2).value_or("");
  return function;
}

// The functions of one library: its lookup table (or, without one, its address table) up to
// the zero slot, at most `slots_left` of them across all libraries.
void read_functions(TableReader& reader, const PeHeader& header, std::uint32_t lookup_rva, std::uint32_t table_rva,
                    std::uint64_t& slots_left, std::vector<ImportedFunction>& functions) {
  const std::uint32_t size = header.pointer_size();
  for (std::uint64_t index = 0; slots_left > 0;) {
    const std::uint64_t count = std::min<std::uint64_t>(thunks_per_read, slots_left);
    const std::vector<std::uint8_t> slots = reader.bytes(lookup_rva + index * size, count * size);
    if (slots.size() < size) return;
    for (std::size_t at = 0; at + size <= slots.size(); at += size, ++index) {
      const std::uint64_t slot = size == 8 ? qword_field(slots, at) : dword_field(slots, at);
      if (slot == 0 || table_rva + index * size > largest_rva) return;
      --slots_left;
      functions.push_back(imported_function(reader, header, slot, static_cast<std::uint32_t>(table_rva + index * size)));
    }
    if (slots.size() < count * size) return;
  }
}

bool all_zero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

std::string_view data_directory_name(std::size_t index) {
  return index < directory_names.size() ? directory_names[index] : std::string_view{};
}

std::vector<ImportedLibrary> read_imports(ByteSource& source, const PeImage& image) {
  const PeHeader& header = image.header();
  const DataDirectory directory = header.directories[import_directory_index];
  std::vector<ImportedLibrary> libraries;
  if (directory.rva == 0) return libraries;
  TableReader reader(source, image);
  std::uint64_t slots_left = source.size() / header.pointer_size();
  const std::uint64_t most_libraries = source.size() / import_descriptor_size;
  for (std::uint64_t i = 0; i < most_libraries; ++i) {
    const std::vector<std::uint8_t> descriptor = reader.bytes(directory.rva + i * import_descriptor_size,
                                                              import_descriptor_size);
    if (descriptor.size() < import_descriptor_size || all_zero(descriptor)) break;
    const std::uint32_t lookup_rva = dword_field(descriptor, 0);
    const std::uint32_t table_rva = dword_field(descriptor, 16);
    ImportedLibrary library;
    library.name = reader.name(dword_field(descriptor, 12)).value_or("");
    if (table_rva != 0) {
      read_functions(reader, header, lookup_rva != 0 ? lookup_rva : table_rva, table_rva, slots_left, library.functions);
    }
    libraries.push_back(std::move(library));
  }
  return libraries;
}

ExportTable read_exports(ByteSource& source, const PeImage& image) {
  const DataDirectory directory = image.header().directories[export_directory_index];
  ExportTable table;
  if (directory.rva == 0) return table;
  TableReader reader(source, image);
  const std::vector<std::uint8_t> fields = reader.bytes(directory.rva, export_directory_size);
  if (fields.size() < export_directory_size) return table;
  table.library_name = reader.name(dword_field(fields, 12)).value_or("");
  table.ordinal_base = dword_field(fields, 16);
  const std::uint64_t most = reader.file_size() / 4;
  const std::vector<std::uint8_t> addresses =
      reader.bytes(dword_field(fields, 28), std::min<std::uint64_t>(dword_field(fields, 20), most) * 4);
  const std::uint64_t name_count = std::min<std::uint64_t>(dword_field(fields, 24), most);
  const std::vector<std::uint8_t> names = reader.bytes(dword_field(fields, 32), name_count * 4);
  const std::vector<std::uint8_t> name_indexes = reader.bytes(dword_field(fields, 36), name_count * 2);
  const std::size_t function_count = addresses.size() / 4;
  const std::uint64_t directory_end = std::uint64_t{directory.rva} + directory.size;
  const auto exported = [&](std::size_t index, std::string name) {
    ExportedFunction function;
    function.ordinal = table.ordinal_base + static_cast<std::uint32_t>(index);
    function.rva = dword_field(addresses, 4 * index);
    // An address inside the export directory is the text of a forwarder.
    if (function.rva >= directory.rva && function.rva < directory_end) {
      function.forwarder = reader.name(function.rva).value_or("");
    }
    function.name = std::move(name);
    table.functions.push_back(std::move(function));
  };
  std::vector<bool> named(function_count, false);
  const std::size_t named_count = std::min(names.size() / 4, name_indexes.size() / 2);
  for (std::size_t j = 0; j < named_count; ++j) {
    const std::size_t index = word_field(name_indexes, 2 * j);
    if (index >= function_count) continue;
    std::optional<std::string> name = reader.name(dword_field(names, 4 * j));
    if (!name || name->empty()) continue;
    named[index] = true;
    exported(index, std::move(*name));
  }
  for (std::size_t index = 0; index < function_count; ++index) {
    if (!named[index] && dword_field(addresses, 4 * index) != 0) exported(index, {});
  }
  std::sort(table.functions.begin(), table.functions.end(), [](const ExportedFunction& a, const ExportedFunction& b) {
    return a.ordinal != b.ordinal ? a.ordinal < b.ordinal : a.name < b.name;
  });
  return table;
}

}  // namespace vorn
