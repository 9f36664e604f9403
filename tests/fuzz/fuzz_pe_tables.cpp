// The import and export tables of a PE image on arbitrary bytes: the input's first bytes choose
// PE32 or PE32+, the sections' layout and where the two directories point; the rest is the
// image's data. Nothing may read outside the file, and nothing read may outgrow it: names
// together at most the file's size, slots and libraries no more than the file has room for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exe/executable_detection.h"

namespace {

constexpr std::size_t pe_at = 0x40;
constexpr std::size_t data_at = 0x200;
constexpr std::size_t choice_bytes = 12;

void put16(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  file[at] = static_cast<std::uint8_t>(value);
  file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
  put16(file, at, value & 0xFFFF);
  put16(file, at + 2, value >> 16);
}

std::uint32_t choice32(const std::uint8_t* data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16) |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

// Headers and two sections over the data: one at RVA 0x1000, one (overlapping it in the file
// when the input says so) at RVA 0x10000.
std::vector<std::uint8_t> image_file(const std::uint8_t* data, std::size_t size) {
  const bool plus = (data[0] & 1) != 0;
  const std::size_t optional_size = plus ? 0xF0 : 0xE0;
  std::vector<std::uint8_t> file(data_at, 0);
  file.insert(file.end(), data + choice_bytes, data + size);
  const auto data_size = static_cast<std::uint32_t>(size - choice_bytes);
  file[0] = 'M';
  file[1] = 'Z';
  file[0x3C] = pe_at;
  file[pe_at] = 'P';
  file[pe_at + 1] = 'E';
  put16(file, pe_at + 4, plus ? 0x8664 : 0x014C);
  put16(file, pe_at + 6, 2);
  put16(file, pe_at + 20, static_cast<std::uint32_t>(optional_size));
  put16(file, pe_at + 24, plus ? 0x20B : 0x10B);
  put32(file, pe_at + 56, 0x1000);
  put32(file, pe_at + 60, 0x200);
  put32(file, pe_at + 80, 0x20000 + data_size);
  put32(file, pe_at + 84, data_at);
  const std::size_t directories = pe_at + (plus ? 136 : 120);
  put32(file, directories - 4, 16);
  // Mostly into the first section, at an offset the input gives; sometimes anywhere.
  const std::uint32_t exports = choice32(data, 4);
  const std::uint32_t imports = choice32(data, 8);
  put32(file, directories, (data[0] & 2) != 0 ? exports : 0x1000 + exports % (data_size + 1));
  put32(file, directories + 4, 0x100);
  put32(file, directories + 8, (data[0] & 4) != 0 ? imports : 0x1000 + imports % (data_size + 1));
  const std::size_t table = pe_at + 24 + optional_size;
  put32(file, table + 8, data_size);
  put32(file, table + 12, 0x1000);
  put32(file, table + 16, data_size);
  put32(file, table + 20, data_at);
  const std::uint32_t second_start = data_at + (data[1] | data[2] << 8) % (data_size + 1);
  put32(file, table + 40 + 8, data_size);
  put32(file, table + 40 + 12, 0x10000);
  put32(file, table + 40 + 16, data_size);
  put32(file, table + 40 + 20, second_start);
  return file;
}

void check_tables(const vorn::ExecutableImage& image, std::uint64_t file_size) {
  std::uint64_t name_bytes = image.exports.library_name.size();
  std::uint64_t slots = 0;
  for (const vorn::ImportedLibrary& library : image.imports) {
    name_bytes += library.name.size();
    slots += library.functions.size();
    for (const vorn::ImportedFunction& function : library.functions) name_bytes += function.name.size();
  }
  for (const vorn::ExportedFunction& function : image.exports.functions) {
    name_bytes += function.name.size() + function.forwarder.size();
  }
  if (name_bytes > file_size || slots > file_size / 4 || image.imports.size() > file_size / 20) std::abort();
  if (image.exports.functions.size() > file_size / 2) std::abort();
}

void check_runs(const vorn::PeImage& pe, const std::uint8_t* data, std::uint64_t file_size) {
  for (const std::uint32_t rva : {choice32(data, 4), choice32(data, 8), 0x1000u, 0x10000u}) {
    const std::uint64_t run = pe.mapped_run(rva);
    if (run != 0 && pe.rva_to_offset(rva) + run > file_size) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < choice_bytes) return 0;
  const std::vector<std::uint8_t> file = image_file(data, size);
  vorn::MemorySource source(file);
  vorn::SilentNotices notices;
  const vorn::ExecutableImage image = vorn::detect_executable(source, notices);
  if (!image.pe) return 0;
  check_tables(image, file.size());
  check_runs(*image.pe, data, file.size());
  return 0;
}
