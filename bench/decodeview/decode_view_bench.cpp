// One Decode page (decode, text and colour of every row) at the smallest and the largest
// screen, and PgUp, which first backs up by decoding forward up to 15 x rows bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "console/key_codes.h"
#include "console/screen.h"
#include "core/command_line.h"
#include "core/file_ring.h"
#include "core/main_loop.h"
#include "core/program_state.h"
#include "core/run_program.h"
#include "disasm/decode_movement.h"
#include "disasm/decode_page.h"
#include "disasm/decode_view.h"
#include "file/file_context.h"
#include "platform/headless_backend.h"

namespace vorn {
namespace {

// 32-bit-looking code: a repeated stretch of common instructions with memory operands,
// immediates with characters, calls and returns.
class CodeFile {
 public:
  CodeFile() : path_(std::filesystem::temp_directory_path() / "vorn-decode-bench-XXXXXX") {
    const std::vector<unsigned char> stretch = {
        0x55, 0x8B, 0xEC, 0x8B, 0x45, 0xFC, 0xC6, 0x00, 0x05, 0xB8, 0x44, 0x43, 0x42, 0x41, 0x8B, 0x04,
        0xB3, 0xE8, 0x10, 0x00, 0x00, 0x00, 0x26, 0x89, 0x07, 0x0F, 0xB6, 0x44, 0x24, 0x08, 0xC2, 0x08, 0x00};
    std::string pattern = path_.string();
    const int fd = mkstemp(pattern.data());
    path_ = pattern;
    if (fd < 0) return;
    for (int i = 0; i < 4096; ++i) {
      if (write(fd, stretch.data(), stretch.size()) != static_cast<ssize_t>(stretch.size())) std::perror("write");
    }
    close(fd);
  }
  ~CodeFile() { std::filesystem::remove(path_); }
  CodeFile(const CodeFile&) = delete;
  CodeFile& operator=(const CodeFile&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The console taken over at `size` and `file` open in 32-bit Decode mode.
class OpenDecodeView {
 public:
  OpenDecodeView(ConsoleSize size, const std::string& file) : backend_(size) {
    reset_records();
    take_over_console(backend_);
    program.console_ready = true;
    install_decode_view();
    add_to_ring(file);
    start_file();
    current_file().decode_bits = 32;
  }
  ~OpenDecodeView() {
    close_file();
    give_back_console();
  }
  OpenDecodeView(const OpenDecodeView&) = delete;
  OpenDecodeView& operator=(const OpenDecodeView&) = delete;

 private:
  HeadlessBackend backend_;
};

void draw_page(benchmark::State& state) {
  const CodeFile file;
  const OpenDecodeView view({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))}, file.path());
  for (auto _ : state) {
    draw_decode_page();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(draw_page)->Args({80, 25})->Args({250, 150})->Unit(benchmark::kMicrosecond);

// PgUp from the middle of the file and the page drawn after it, as one key costs.
void page_up(benchmark::State& state) {
  const CodeFile file;
  const OpenDecodeView view({250, 150}, file.path());
  const std::uint64_t middle = file_context.file_size / 2;
  for (auto _ : state) {
    current_file().top_offset = middle;
    current_file().cursor_offset = middle;
    draw_decode_page();
    move_in_decode_view(key::pgup);
    draw_decode_page();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(page_up)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
