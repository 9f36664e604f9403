// The " (R)etry or (A)bort ? " box of the guarded file calls.
#include <array>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "records/settings.h"
#include "file/guarded_calls.h"
#include "ui/windows.h"

namespace vorn {
namespace {

constexpr int retry_box_width = 40;

// R, A or Esc; every other key is ignored.
std::uint16_t read_retry_answer() {
  for (;;) {
    const std::uint16_t key = read_key(default_bar_only);
    if (key == key::esc) return 'A';
    if (key == 'r' || key == 'R') return 'R';
    if (key == 'a' || key == 'A') return 'A';
  }
}

}  // namespace

bool ask_retry(int code) {
  const std::array<std::string_view, 1> lines = {device_error_name(code)};
  save_cursor();
  open_window(1, retry_box_width, {" Vorn ", 'C'}, {" (R)etry or (A)bort ? ", 'C'}, lines, 'C',
              palette_colour(palette_index::message_window), 0);
  const std::uint16_t answer = read_retry_answer();
  close_window();
  restore_cursor();
  return answer == 'R';
}

}  // namespace vorn
