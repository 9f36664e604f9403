// One Decode page (decode, text and colour of every row) at the smallest and the largest
// screen, and PgUp, which first backs up by decoding forward up to 15 x rows bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "console/key_codes.h"
#include "console/screen.h"
#include "records/file_ring.h"
#include "disasm/decode_movement.h"
#include "disasm/decode_page.h"
#include "disasm/decode_view.h"
#include "temp_files.h"
#include "viewer_session.h"

namespace vorn {
namespace {

// 32-bit-looking code: a repeated stretch of common instructions with memory operands,
// immediates with characters, calls and returns.
std::string code_bytes() {
  const std::string stretch = {
      '\x55', '\x8B', '\xEC', '\x8B', '\x45', '\xFC', '\xC6', '\x00', '\x05', '\xB8', '\x44', '\x43', '\x42',
      '\x41', '\x8B', '\x04', '\xB3', '\xE8', '\x10', '\x00', '\x00', '\x00', '\x26', '\x89', '\x07', '\x0F',
      '\xB6', '\x44', '\x24', '\x08', '\xC2', '\x08', '\x00'};
  std::string code;
  for (int i = 0; i < 4096; ++i) code += stretch;
  return code;
}

// The console taken over at `size` and a code file open in 32-bit Decode mode.
class OpenDecodeView {
 public:
  explicit OpenDecodeView(ConsoleSize size) : session_(size, dir_.write("code", code_bytes())) {
    install_decode_view();
    current_file().decode_bits = 32;
  }

 private:
  testing::TempDir dir_;
  testing::ViewerSession session_;
};

void draw_page(benchmark::State& state) {
  const OpenDecodeView view({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
  for (auto _ : state) {
    draw_decode_page();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(draw_page)->Args({80, 25})->Args({250, 150})->Unit(benchmark::kMicrosecond);

// PgUp from the middle of the file and the page drawn after it, as one key costs.
void page_up(benchmark::State& state) {
  const OpenDecodeView view({250, 150});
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
