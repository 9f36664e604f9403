// The console backend: the one door between the program and a screen with a keyboard.
//
// The console layer keeps the screen image and turns key events into key codes; a backend
// only shows cells and delivers events shaped like console key records. Two backends exist:
// the terminal backend (a real tty) and the headless backend (an in-memory grid and a queue
// of events, for tests, benchmarks and vorn-script).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vorn {

// One cell of the screen image: a Unicode character and a PC text attribute
// (bits 0-3 foreground, bits 4-7 background).
struct ScreenCell {
  char32_t character = U' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The character of the right half of a double-width character, whose left half holds the
// character itself.
inline constexpr char32_t wide_tail = 0;

// Control-key state bits of a key event.
namespace control_key {
inline constexpr std::uint32_t right_alt = 0x01;
inline constexpr std::uint32_t left_alt = 0x02;
inline constexpr std::uint32_t right_ctrl = 0x04;
inline constexpr std::uint32_t left_ctrl = 0x08;
inline constexpr std::uint32_t shift = 0x10;
inline constexpr std::uint32_t num_lock = 0x20;
inline constexpr std::uint32_t scroll_lock = 0x40;
inline constexpr std::uint32_t caps_lock = 0x80;
inline constexpr std::uint32_t enhanced = 0x100;
// A character that came from a paste: the paste is one action of the user, so its characters
// are never taken for keys typed ahead (and never discarded as such).
inline constexpr std::uint32_t pasted = 0x8000'0000;
}  // namespace control_key

// A keyboard event in the shape of a console key record: virtual-key code, scan code,
// the character in CP866 (0 for keys without one) and the control-key state. Bare
// modifier presses and releases are events too (virtual keys 0x10..0x12). A character that
// CP866 has no code for comes as its Unicode code in `text`, with `character` 0.
struct KeyEvent {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  std::uint8_t character = 0;
  std::uint32_t control_state = 0;
  char32_t text = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct ConsoleSize {
  int columns = 0;
  int rows = 0;
};

// A stretch of one row of the screen image: `count` cells from (row, column).
struct CellRun {
  int row = 0;
  int column = 0;
  int count = 0;
};

// Thrown by a backend whose input has ended: the headless backend when its queue is empty
// and the program waits for a key, the terminal backend when the terminal is gone.
struct InputExhausted {};

// Thrown by a backend when the program is asked to end (SIGTERM, SIGHUP): it ends at once from
// whatever it is doing, closing the file as quitting does.
struct EndRequested {
  int signal_number = 0;
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // True when both standard input and output are the console (no redirection).
  virtual bool is_console() = 0;
  // The size of the console in cells, as it is now.
  virtual ConsoleSize size() = 0;
  // Takes the console over (raw mode, alternate screen ...) and gives it back. `stop` may be
  // called more than once and without `start`.
  virtual void start() = 0;
  virtual void stop() = 0;

  // Shows the screen image: `cells` holds rows x columns cells, row-major.
  virtual void present(std::span<const ScreenCell> cells, ConsoleSize size) = 0;
  // Shows the screen image with only the cells of `runs` taken from `cells` (a whole image of
  // `size`); every other cell stays as the last present showed it. Comes only after a present
  // of the same size, so a partial update never copies the whole image.
  virtual void present_runs(std::span<const ScreenCell> cells, ConsoleSize size, std::span<const CellRun> runs) = 0;
  // Cursor position (0-based), visibility and shape (large: block, else underline).
  virtual void set_cursor(int row, int column, bool visible, bool large) = 0;
  // The window title, UTF-8 text.
  virtual void set_title(std::string_view text) = 0;
  // Puts UTF-8 text on the terminal's own clipboard, where the terminal has one.
  virtual void set_clipboard(std::string_view text) = 0;
  virtual void beep() = 0;

  // Waits for the next key event. Throws InputExhausted when no event will ever come.
  virtual KeyEvent read_event() = 0;
  // True when a key event is waiting, without waiting for one.
  virtual bool event_waiting() = 0;
  // The next waiting key event, left waiting; nothing when none is waiting.
  virtual std::optional<KeyEvent> peek_event() = 0;
  // Drops the rest of the paste being read: its characters waiting and those still to come.
  virtual void discard_paste() = 0;
  // Takes out the first waiting event that `matches`, without waiting and leaving the other
  // events waiting in their order; false when none matches.
  virtual bool take_waiting(bool (*matches)(const KeyEvent&)) = 0;
  // True once after the console changed its size.
  virtual bool take_resize() = 0;
};

}  // namespace vorn
