// Executable detection and the image model of a PE file with 96 sections and of a 3 MB file
// shaped like a real program (each beside a plain copy of its bytes, and measured against a
// budget of 1 ms), and one Decode page of annotated image code at 250x150 beside the same page
// of the same bytes without an image (budget 2 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "decode_page_setup.h"
#include "disasm/decode_page.h"
#include "disasm/decode_view.h"
#include "exe/executable_detection.h"
#include "exe/executable_hooks.h"
#include "exe/executable_state.h"
#include "exe_fixtures.h"
#include "file/file_context.h"
#include "records/file_ring.h"
#include "temp_files.h"
#include "viewer_session.h"

namespace vorn {
namespace {

using testing::build_pe;
using testing::PeLayout;
using testing::put_text;
using testing::put_u32;

// Measures the wall time of the loop's bodies, for the share of the budget that one takes.
class BudgetClock {
 public:
  void start() { started_ = std::chrono::steady_clock::now(); }
  void stop() { spent_ += std::chrono::steady_clock::now() - started_; }
  // The mean time of an iteration as a share of `budget_ms` milliseconds (1.0: just in budget).
  void report(benchmark::State& state, const char* name, double budget_ms) const {
    const double mean_ms = std::chrono::duration<double, std::milli>(spent_).count() / static_cast<double>(state.iterations());
    state.counters[name] = mean_ms / budget_ms;
  }

 private:
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::duration spent_{};
};

std::vector<std::uint8_t> many_sections() {
  PeLayout layout;
  layout.size_of_headers = 0x1000;
  for (std::uint32_t i = 0; i < 96; ++i) {
    layout.sections.push_back({"s" + std::to_string(i), 0x1000, 0x1000 * (i + 1), 0x200, 0x1000 + 0x200 * i,
                             i % 3 == 0 ? 0x60000020u : 0x40000040u});
  }
  layout.size_of_image = 0x1000 * 98;
  return build_pe(layout);
}

// A 3 MB program: code, read-only data, data, uninitialised data, resources and relocations,
// with an overlay after them.
std::vector<std::uint8_t> real_world_shaped() {
  PeLayout layout;
  layout.size_of_headers = 0x400;
  layout.sections = {
      {".text", 0x1E0000, 0x1000, 0x1E0000, 0x400, 0x60000020},
      {".rdata", 0x80000, 0x1E1000, 0x80000, 0x1E0400, 0x40000040},
      {".data", 0x30000, 0x261000, 0x10000, 0x260400, 0xC0000040},
      {".bss", 0x20000, 0x291000, 0, 0, 0xC0000080},
      {".rsrc", 0x60000, 0x2B1000, 0x60000, 0x270400, 0x40000040},
      {".reloc", 0x10000, 0x311000, 0x10000, 0x2D0400, 0x42000040},
  };
  layout.size_of_image = 0x321000;
  layout.file_size = 3 << 20;
  return build_pe(layout);
}

void detect_bytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  BudgetClock clock;
  for (auto _ : state) {
    clock.start();
    MemorySource source(bytes);
    SilentNotices notices;
    const ExecutableImage image = detect_executable(source, notices);
    benchmark::DoNotOptimize(image.image_data_start);
    clock.stop();
  }
  clock.report(state, "share_of_1ms", 1.0);
}

// The peer: copying the file's bytes once.
void copy_bytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
}

void detect_96_sections(benchmark::State& state) { detect_bytes(state, many_sections()); }
void copy_96_section_file(benchmark::State& state) { copy_bytes(state, many_sections()); }
void detect_3mb_program(benchmark::State& state) { detect_bytes(state, real_world_shaped()); }
void copy_3mb_program(benchmark::State& state) { copy_bytes(state, real_world_shaped()); }
BENCHMARK(detect_96_sections)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_96_section_file)->Unit(benchmark::kMicrosecond);
BENCHMARK(detect_3mb_program)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_3mb_program)->Unit(benchmark::kMicrosecond);

// The same program detected as the viewer does it, reading the open file.
void detect_open_3mb_program(benchmark::State& state) {
  const testing::TempDir dir;
  const testing::ViewerSession session({80, 25}, dir.write("program.exe", real_world_shaped()));
  BudgetClock clock;
  for (auto _ : state) {
    clock.start();
    detect_open_file(current_file());
    benchmark::DoNotOptimize(executable.image.image_data_start);
    clock.stop();
  }
  clock.report(state, "share_of_1ms", 1.0);
}
BENCHMARK(detect_open_3mb_program)->Unit(benchmark::kMicrosecond);

// Code that the annotator has work on in every line: pushes of pointers to texts, calls through
// the import slots, calls, loads of addresses.
std::vector<std::uint8_t> annotated_program() {
  PeLayout layout = testing::typical_pe();
  layout.sections[0].raw_size = 0x10000;
  layout.sections[0].virtual_size = 0x10000;
  layout.sections[1] = {".rdata", 0x1000, 0x11000, 0x1000, 0x10400, 0x40000040};
  layout.sections[2] = {".data", 0x1000, 0x12000, 0x1000, 0x11400, 0xC0000040};
  layout.sections[3] = {".bss", 0x1000, 0x13000, 0, 0, 0xC0000080};
  layout.size_of_image = 0x14000;
  std::vector<std::uint8_t> bytes = build_pe(layout);
  const std::vector<std::uint8_t> stretch = {
      0x68, 0x00, 0x10, 0x41, 0x00,        // push 411000 (a text)
      0xFF, 0x15, 0x00, 0x20, 0x41, 0x00,  // call [412000]
      0xE8, 0x00, 0x00, 0x00, 0x00,        // call next
      0xB8, 0x40, 0x10, 0x41, 0x00,        // mov eax,411040 (a text)
      0xA1, 0x04, 0x20, 0x41, 0x00,        // mov eax,[412004]
      0xC3};
  for (std::size_t at = 0x400; at + stretch.size() <= 0x10400; at += stretch.size())
    std::copy(stretch.begin(), stretch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  put_text(bytes, 0x10400, std::string_view("Some text for the push\0", 23));
  put_text(bytes, 0x10440, std::string_view("Another text\0", 13));
  put_u32(bytes, 0x11400, 0x401000);
  return bytes;
}

void draw_code_page(benchmark::State& state, bool as_image) {
  const testing::TempDir dir;
  std::vector<std::uint8_t> bytes = annotated_program();
  if (!as_image) bytes[0] = 'X';  // no MZ signature: plain code, no image model
  const testing::ViewerSession session({250, 150}, dir.write("program", bytes));
  FileState& file = bench::file_for_decode_page(32);
  file.top_offset = file.cursor_offset = 0x1000;
  BudgetClock clock;
  for (auto _ : state) {
    clock.start();
    draw_decode_page();
    benchmark::ClobberMemory();
    clock.stop();
  }
  clock.report(state, "share_of_2ms", 2.0);
}

void decode_page_of_image(benchmark::State& state) { draw_code_page(state, true); }
void decode_page_of_plain_code(benchmark::State& state) { draw_code_page(state, false); }
BENCHMARK(decode_page_of_image)->Unit(benchmark::kMicrosecond);
BENCHMARK(decode_page_of_plain_code)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
