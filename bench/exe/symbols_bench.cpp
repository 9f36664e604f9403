// Loading the symbols of the largest ELF library on the machine (libLLVM-14: ~45,000 dynamic
// symbols) beside `nm -D` on the same file in the same run (goal: at least 3x faster), and the
// memory the loaded symbols take beside the size of their string tables (goal: at most 2x).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exe/elf_image.h"
#include "exe/elf_sections.h"
#include "exe/elf_symbols.h"
#include "exe/file_symbols.h"
#include "exe/image_source.h"

namespace vorn {
namespace {

constexpr const char* library = "/usr/lib/x86_64-linux-gnu/libLLVM-14.so.1";

// The library read through pread, as the viewer reads an open file.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const char* path) : fd_(open(path, O_RDONLY)), size_(std::filesystem::file_size(path)) {}
  ~FileSource() override { close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  std::uint64_t size() const override { return size_; }
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) override {
    return pread(fd_, destination.data(), destination.size(), static_cast<off_t>(offset));
  }

 private:
  int fd_;
  std::uint64_t size_;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Header, sections and symbols as the detection reads them.
FileSymbols load_symbols(FileSource& source, std::uint64_t& string_bytes) {
  std::array<std::uint8_t, 64> first{};
  source.read(0, first);
  const std::optional<ElfHeader> header = read_elf_header(first);
  FileSymbols symbols;
  if (!header) return symbols;
  const std::vector<ElfSection> sections = read_elf_sections(source, *header);
  read_elf_symbols(source, *header, sections, symbols);
  string_bytes = 0;
  for (const ElfSection& section : sections) {
    if (section.type == elf_section_symtab || section.type == elf_section_dynsym) {
      if (section.link < sections.size()) string_bytes += sections[section.link].size;
    }
  }
  return symbols;
}

void BM_SymbolsBesideNm(benchmark::State& state) {
  if (!std::filesystem::exists(library)) {
    state.SkipWithError("libLLVM-14.so.1 is not installed");
    return;
  }
  FileSource source(library);
  double ours = 0;
  double peer = 0;
  std::uint64_t string_bytes = 0;
  std::size_t memory = 0;
  std::size_t count = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const FileSymbols symbols = load_symbols(source, string_bytes);
    ours += seconds_since(start);
    memory = symbols.memory_size();
    count = symbols.size();
    const auto nm_start = std::chrono::steady_clock::now();
    const int status = std::system((std::string("nm -D ") + library + " >/dev/null").c_str());
    peer += seconds_since(nm_start);
    if (status != 0) state.SkipWithError("nm -D failed");
  }
  state.counters["symbols"] = static_cast<double>(count);
  state.counters["load_ms"] = ours * 1000 / static_cast<double>(state.iterations());
  state.counters["nm_ms"] = peer * 1000 / static_cast<double>(state.iterations());
  state.counters["nm_over_ours"] = peer / ours;                                          // goal >= 3
  state.counters["memory_over_strings"] = static_cast<double>(memory) / static_cast<double>(string_bytes);  // goal <= 2
}
BENCHMARK(BM_SymbolsBesideNm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vorn
