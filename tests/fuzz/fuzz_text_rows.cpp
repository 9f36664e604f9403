// Lays out arbitrary bytes as the Text view's UTF-8 rows and moves over them: no row may take
// more cells than its line length, each row of a page (some taken from the page before) is the
// row laid out afresh from its start, and going down rows (or pages) and back up as many must
// pass the same row starts in the opposite order. The first byte gives the options (bit 0
// wrapped, bit 1 tabs expanded, bits 2-3 the line feed, bit 4 text made of pieces), the second
// the view's width, the third the view's height and the number of steps; the rest is the file:
// its bytes, or with bit 4 one piece of text for each byte (characters of every width, marks,
// broken and cut sequences, tabs and line feeds), which reaches the rows' edge cases sooner.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "file/file_context.h"
#include "platform/console_backend.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "views/text_movement.h"
#include "views/text_page.h"
#include "views/text_row_starts.h"
#include "views/text_rows.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The file's bytes in a memory file, open as the current file for the length of one input.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* bytes, std::size_t size) : handle_(memfd_create("text_rows", 0)) {
    require(handle_ >= 0 && write(handle_, bytes, size) == static_cast<ssize_t>(size));
    vorn::file_context.handle = handle_;
    vorn::file_context.file_size = size;
    vorn::file_context.last_offset = size == 0 ? 0 : size - 1;
  }
  ~MemoryFile() {
    close(handle_);
    vorn::file_context.handle = 0;
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

 private:
  int handle_;
};

constexpr std::array<std::string_view, 16> pieces = {
    "a", "bc", "\t", "\r\n", "\n", "\r", "я", "Ж", "日", "本", "\xFF", "\xE2\x82", "\xCC\x81", "😀", "\xEF\xBC\xA1", std::string_view("\0", 1),
};

std::string file_bytes(const std::uint8_t* data, std::size_t size, bool as_pieces) {
  if (!as_pieces) return {reinterpret_cast<const char*>(data), size};
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text += pieces[data[i] % pieces.size()];
  return text;
}

// Each row's cells past its line length are blank: a wide character is whole on its row.
void require_rows_within_width() {
  const auto length = static_cast<std::size_t>(vorn::text_line_length());
  for (int row = 0; row < vorn::view_rows; ++row) {
    const vorn::TextRow& cells = vorn::text_page.rows[static_cast<std::size_t>(row)];
    for (std::size_t column = length; column < cells.cells.size(); ++column) require(cells.cells[column] == U' ');
  }
}

// Each row of the page is the row laid out afresh from where the page says it starts, and ends
// where the next one starts.
void require_page_as_laid_out() {
  for (std::size_t row = 0; row < static_cast<std::size_t>(vorn::view_rows); ++row) {
    vorn::TextRow fresh;
    const std::uint64_t next = vorn::build_row(vorn::text_page.row_offsets[row], fresh);
    const vorn::TextRow& shown = vorn::text_page.rows[row];
    require(next == vorn::text_page.row_offsets[row + 1] && fresh.cells == shown.cells && fresh.attrs == shown.attrs);
  }
}

// Builds the page at the current top and checks it.
void build_page() {
  vorn::build_text_page();
  require_rows_within_width();
  require_page_as_laid_out();
}

std::uint64_t top() { return vorn::current_file().top_offset; }

// Steps down `steps` times (fewer at the end of the file), then up as many: each step up must
// land on the row start the step down left.
void require_steps_retraced(bool (*down)(), void (*up)(), int steps) {
  vorn::current_file().top_offset = 0;
  build_page();
  std::vector<std::uint64_t> tops = {top()};
  for (int step = 0; step < steps && down(); ++step) {
    build_page();
    tops.push_back(top());
  }
  for (std::size_t back = tops.size() - 1; back > 0; --back) {
    up();
    require(top() == tops[back - 1]);
    build_page();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  vorn::reset_file_ring();
  vorn::reset_program_state();
  vorn::forget_row_starts();
  vorn::FileState& state = vorn::current_file();
  state.code_page.table_index = vorn::utf8_table_entry;
  state.wrap = data[0] & 1;
  state.tabs = (data[0] >> 1) & 1;
  state.line_feed = static_cast<vorn::LineFeed>((data[0] >> 2) & 3);
  state.buffer_start = 0;
  state.buffer_end = 0;
  vorn::view_width = 8 + data[1] % (vorn::max_line_length - 7);
  vorn::view_rows = 1 + data[2] % 16;
  const int steps = 1 + data[2] / 16;
  const std::string bytes = file_bytes(data + 3, size - 3, (data[0] & 16) != 0);
  const MemoryFile file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  require_steps_retraced(vorn::move_text_row_down, vorn::move_text_row_up, steps);
  require_steps_retraced(vorn::move_text_page_down, vorn::move_text_page_up, steps);
  return 0;
}
