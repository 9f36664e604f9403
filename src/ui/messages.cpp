/*
 * Builds every message dialog on key_closing_box, which records the request, cuts the text to the
 * message width, and returns 0 without drawing when detection messages are suppressed; otherwise
 * it opens a one-line window and waits for one key. The formatted variants print into a 512-byte
 * stack buffer, where vsnprintf cuts longer texts. Yes/No questions run with quiet_detection off,
 * so they are never suppressed, and it is restored on every return.
 */
#include "ui/messages.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/console_backend.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"

namespace vorn {

bool quiet_detection = false;
bool message_box_requested = false;

namespace {

constexpr std::size_t message_buffer_size = 512;
constexpr int message_min_width = 40;
constexpr std::string_view yes_no_prompt = " (Y)es or (N)o ? ";
constexpr std::string_view processing_text = "Processing...";

using MessageBuffer = std::array<char, message_buffer_size>;

void format_message(MessageBuffer& buffer, const char* format, va_list args) {
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
}

// Suppression applies only during detection: 'Y' always suppresses, 'R' suppresses once the
// current file has seen a detection message, and any other value shows the box.
bool box_suppressed() {
  if (!quiet_detection) return false;
  if (settings.detection_messages == 'Y') return true;
  return settings.detection_messages == 'R' && current_file().detection_message_seen != 0;
}

// Text cut to `width` cells; a double-width character whose right half is cut goes whole.
CellText cut_to_cells(CellText text, int width) {
  const auto cells = static_cast<std::size_t>(std::max(width, 0));
  if (text.size() <= cells) return text;
  const bool half_cut = text[cells] == wide_tail;
  text.resize(half_cut && cells > 0 ? cells - 1 : cells);
  return text;
}

template <typename Text>
int ask_yes_no_text(const Text& text) {
  const bool was_quiet = quiet_detection;
  // With the flag off, box_suppressed is false and message_box cannot answer 0, so the loop waits
  // for a real key.
  quiet_detection = false;
  struct Restore {
    bool value;
    ~Restore() { quiet_detection = value; }
  } restore{was_quiet};
  for (;;) {
    const int answer = message_box(text, "", yes_no_prompt, 0);
    if (answer == 'Y' || answer == 'N') return answer;
    // Esc is the only key besides Y and N that ends the question, and Shift chooses which of the
    // two it means.
    if (answer == key::esc) return shift_held() ? 'Y' : 'N';
  }
}

// Shows the box until a key is pressed: that key as read_key gave it, 0 when the box is
// suppressed.
std::uint16_t key_closing_box(const CellText& text, std::string_view title, std::string_view prompt, int shift) {
  // Set before the suppression check, so detection sees the request even when no box is drawn.
  message_box_requested = true;
  const std::array<CellText, 1> lines = {cut_to_cells(text, message_width())};
  if (box_suppressed()) return 0;
  save_cursor();
  // The window is at least 40 cells wide whatever the text length.
  open_cell_window(1, std::max(static_cast<int>(lines[0].size()), message_min_width), {title, 'C'}, {prompt, 'C'},
                   lines, 'C', palette_colour(palette_index::message_window), shift);
  const std::uint16_t code = read_key(default_bar_only);
  close_window();
  restore_cursor();
  return code;
}

}  // namespace

int message_box(std::string_view text, std::string_view title, std::string_view prompt, int shift) {
  return message_box(cp866_cells(text), title, prompt, shift);
}

int message_box(const CellText& text, std::string_view title, std::string_view prompt, int shift) {
  const std::uint16_t code = key_closing_box(text, title, prompt, shift);
  // Clearing bits 5 and 7 folds lower-case letters up, so 'y' (0x79) gives 'Y' (0x59).
  return key::is_extended(code) ? code : (code & 0x5F);
}

void show_notice(std::string_view text) {
  error_beep();
  const std::uint16_t code = key_closing_box(system_text_cells(text, message_buffer_size), "", "", 0);
  // Uses the unmasked code, so the key goes on exactly as typed; 0 means the box was suppressed.
  if (code != 0 && code != key::esc && code != key::enter && code != ' ') hand_key_on(code);
}

int show_message(const char* format, ...) {
  // Skipped during a search across files with quiet search on: no beep and no box.
  if (program.search_across_files && is_on(settings.quiet_search)) return 0;
  MessageBuffer text;
  va_list args;
  va_start(args, format);
  format_message(text, format, args);
  va_end(args);
  error_beep();
  clear_pending_keys();
  message_box(text.data(), "", "", 0);
  return 0;
}

int ask_yes_no(const char* format, ...) {
  MessageBuffer text;
  va_list args;
  va_start(args, format);
  format_message(text, format, args);
  va_end(args);
  return ask_yes_no_text(std::string_view(text.data()));
}

int confirm_action(const char* format, ...) {
  // Answers yes at once when confirmations are off.
  if (!is_on(settings.confirmations)) return 1;
  MessageBuffer text;
  va_list args;
  va_start(args, format);
  format_message(text, format, args);
  va_end(args);
  return ask_yes_no_text(std::string_view(text.data())) == 'Y' ? 1 : 0;
}

int confirm_action_about(std::string_view format, std::string_view name) {
  if (!is_on(settings.confirmations)) return 1;
  // Only the first "%s" is replaced. Without one, substr(0, npos) keeps the whole format and
  // `name` is not shown.
  const std::size_t at = format.find("%s");
  CellText text = cp866_cells(format.substr(0, at));
  if (at != std::string_view::npos) {
    text += system_text_cells(name, message_buffer_size);
    text += cp866_cells(format.substr(at + 2));
  }
  return ask_yes_no_text(text) == 'Y' ? 1 : 0;
}

int show_processing(std::string_view text) {
  if (text.empty()) text = processing_text;
  // Cut in bytes to the screen width less 20; the window adds 8 cells around the text.
  text = text.substr(0, static_cast<std::size_t>(std::max(screen_cols - 20, 0)));
  const std::array<std::string_view, 1> lines = {text};
  open_window(1, static_cast<int>(text.size()) + 8, {}, {}, lines, 'C',
              palette_colour(palette_index::processing_window), -3);
  if (console_hooks.draw_bar) console_hooks.draw_bar(nullptr, BarVariant::plain);
  // The notice is flushed to the screen now, because the caller keeps it open without reading a
  // key.
  flush_screen();
  return 0;
}

}  // namespace vorn
