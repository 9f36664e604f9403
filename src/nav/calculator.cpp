/*
 * Runs the calculator window: five rows, the first holding the input and the other four holding
 * either the last value in four notations or the error with a caret under its place. calculator
 * loops: it opens the window, edits the line and closes the window, then either moves the window
 * (Up/Down) or evaluates the input, until Esc. The file-scope calc state keeps the input across
 * runs, so the last expression is offered again. Shift and error are reset on each run, and
 * reset_calculator empties everything, including calculator_result.
 */
#include "nav/calculator.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "console/console_hooks.h"
#include "console/key_codes.h"
#include "console/screen.h"
#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "records/settings.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "expressions/expression.h"
#include "ui/calculator_result.h"
#include "ui/line_editor.h"
#include "ui/windows.h"

namespace vorn {
namespace {

// Width of the input field and of each state line; the error caret is clamped to it.
constexpr int calculator_width = 68;
constexpr int calculator_rows = 5;
// Passed to the line editor as the history number for the calculator's input.
constexpr int calculator_history = 2;
// These keys end the line editor so that the loop can move the window instead of evaluating.
constexpr std::array<std::uint16_t, 2> move_keys = {key::up, key::down};

struct CalculatorState {
  std::string input;
  ExpressionError error = ExpressionError::none;
  // Where in the input the evaluator stopped with an error; write_error_lines puts the '^' under
  // it.
  std::size_t caret = 0;
  int shift = 0;  // rows the window is moved from the centre
};

CalculatorState calc;

// The state lines 2 to 5.
using StateLines = std::array<std::array<char, 80>, 4>;

// Fills the four rows: signed decimal, unsigned decimal, the 64 bits from the highest down, then
// hex and the eight bytes as characters, highest byte first. For 0x41 the binary line ends in
// 01000001, and the seven zero bytes show as spaces before the last character.
void write_value_lines(StateLines& lines, std::uint64_t value) {
  std::snprintf(lines[0].data(), lines[0].size(), "Sig:%lld", static_cast<long long>(value));
  // The left-aligned 24-wide field keeps the dotted ruler after it at a fixed column whatever the
  // number's length.
  std::snprintf(lines[1].data(), lines[1].size(), "Uns:%-24llu.       |       .       .       .",
                static_cast<unsigned long long>(value));
  char bits[65] = {};
  for (int i = 0; i < 64; ++i) bits[i] = (value >> (63 - i)) & 1 ? '1' : '0';
  std::snprintf(lines[2].data(), lines[2].size(), "Bin:%.64s", bits);
  char characters[9] = {};
  for (int i = 0; i < 8; ++i) {
    const auto byte = static_cast<std::uint8_t>(value >> (8 * (7 - i)));
    characters[i] = byte == 0 ? ' ' : static_cast<char>(editor_display_char(byte));
  }
  std::snprintf(lines[3].data(), lines[3].size(), "Hex:%s     \"%.8s\"", hex64_text(value), characters);
}

void write_error_lines(StateLines& lines) {
  // Clamped to width - 1 so that "%*s^" never pushes the caret past the last column: a caret at 90
  // is drawn at 67.
  const int caret = static_cast<int>(std::min<std::size_t>(calc.caret, calculator_width - 1));
  std::snprintf(lines[0].data(), lines[0].size(), "%*s^", caret, "");
  std::snprintf(lines[1].data(), lines[1].size(), "Error: %.60s", expression_error_text(calc.error).data());
  // Rows 4 and 5 are emptied so that an error shows no value text.
  lines[2][0] = '\0';
  lines[3][0] = '\0';
}

void open_calculator_window() {
  StateLines state{};
  if (calc.error == ExpressionError::none) {
    write_value_lines(state, calculator_result.value);
  } else {
    write_error_lines(state);
  }
  const std::array<std::string_view, calculator_rows> lines = {"", state[0].data(), state[1].data(), state[2].data(),
                                                              state[3].data()};
  open_window(calculator_rows, calculator_width, {" Calculator ", 'C'}, {}, lines, 'L',
              palette_colour(palette_index::dialog_window), calc.shift);
}

// Gives the evaluator the file bytes at the cursor, at most destination.size() and never past the
// end. With the cursor 3 bytes before the end and 8 bytes asked for, it reads 3. A cursor at or
// past the end, or a failed read, gives 0.
std::size_t bytes_at_cursor(std::span<std::uint8_t> destination) {
  const std::uint64_t cursor = current_file().cursor_offset;
  const std::uint64_t size = file_context.file_size;
  if (cursor >= size) return 0;
  const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(destination.size(), size - cursor));
  const std::int64_t read = read_at(cursor, destination.data(), count);
  return read > 0 ? static_cast<std::size_t>(read) : 0;
}

void evaluate_input() {
  // Without an open file (handle not positive) no reader is passed, so an expression cannot read
  // file bytes.
  const CursorBytesReader reader = file_context.handle > 0 ? bytes_at_cursor : nullptr;
  const ExpressionResult result = evaluate_expression(calc.input, calculator_result.value, reader);
  calc.error = result.error;
  calc.caret = result.caret;
}

// Up and Down move the window within half of the rows that a 5-line window leaves free.
void move_window(std::uint16_t key) {
  // Example: 25 screen rows give limit 7, so shift stays within -7 to 6.
  const int limit = (screen_rows - 10) / 2;
  if (key == key::up) calc.shift = std::max(calc.shift - 1, -limit);
  if (key == key::down) calc.shift = std::min(calc.shift + 1, limit - 1);
}

}  // namespace

// The window is closed before each key is acted on, so a move reopens it at the new shift. Any
// ending other than Esc or Up/Down evaluates the input.
void calculator() {
  LineEditorRecord record;
  record.flags = edit_flag::any_character;
  record.history = calculator_history;
  record.end_keys = move_keys;
  calc.shift = 0;
  calc.error = ExpressionError::none;
  save_cursor();
  for (;;) {
    open_calculator_window();
    const WindowPlace place = newest_window();
    const int result = edit_line(place.top + 2, place.left + 4, calc.input, calculator_width, calculator_width,
                                 palette_colour(palette_index::input_field),
                                 palette_colour(palette_index::dialog_window), record);
    close_window();
    if (result == edit_result::escaped) break;
    if (result == edit_result::end_key) {
      move_window(record.ending_key);
    } else {
      evaluate_input();
    }
  }
  restore_cursor();
}

void install_calculator() { console_hooks.open_calculator = calculator; }

// Also clears the last result that '$' reads.
void reset_calculator() {
  calc = CalculatorState{};
  calculator_result = CalculatorResult{};
}

}  // namespace vorn
