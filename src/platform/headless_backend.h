// The headless console backend: an in-memory cell grid and a queue of key events, for tests,
// benchmarks and vorn-script. Reading a key from an empty queue throws InputExhausted.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "platform/console_backend.h"
#include "platform/key_names.h"

namespace vorn {

class HeadlessBackend : public ConsoleBackend {
 public:
  explicit HeadlessBackend(ConsoleSize size = {80, 25});

  // Queues a key event; the program reads it when it next waits for a key.
  void queue_event(const KeyEvent& event);
  // Queues a change of the console size, seen when the program reads up to it.
  void queue_resize(ConsoleSize size);
  // Queues the steps of a key script.
  void queue_script(std::span<const KeyScriptStep> steps);
  // Changes the console size at once and reports the change.
  void request_resize(ConsoleSize size);
  // When set, queued events count as typed ahead (event_waiting, peek_event see them).
  void set_type_ahead(bool on) { type_ahead_ = on; }
  // When cleared, the backend reports redirected input or output.
  void set_console(bool on) { console_ = on; }

  std::size_t queued_events() const { return queue_.size(); }
  int beeps() const { return beeps_; }
  const std::string& title() const { return title_; }
  // The text last put on the console's clipboard.
  const std::string& clipboard_text() const { return clipboard_text_; }
  bool started() const { return started_; }
  // The cells of the last present call, and their size.
  const std::vector<ScreenCell>& cells() const { return cells_; }
  ConsoleSize presented_size() const { return presented_size_; }
  const ScreenCell& cell(int row, int column) const;
  // The presented rows as UTF-8 text, trailing blanks removed.
  std::vector<std::string> text_rows() const;
  // A presented row as CP866 bytes, one a column ('?' for a character CP866 lacks).
  std::string cp866_row(int row) const;
  // The presented rows' attributes, two hex digits a cell.
  std::vector<std::string> attribute_rows() const;
  int present_count() const { return present_count_; }
  struct Cursor {
    int row = 0;
    int column = 0;
    bool visible = false;
    bool large = false;
  };
  const Cursor& cursor() const { return cursor_; }

  bool is_console() override { return console_; }
  ConsoleSize size() override { return size_; }
  void start() override { started_ = true; }
  void stop() override { started_ = false; }
  void present(std::span<const ScreenCell> cells, ConsoleSize size) override;
  void present_runs(std::span<const ScreenCell> cells, ConsoleSize size, std::span<const CellRun> runs) override;
  void set_cursor(int row, int column, bool visible, bool large) override;
  void set_title(std::string_view text) override { title_ = text; }
  void set_clipboard(std::string_view text) override { clipboard_text_ = text; }
  void beep() override { ++beeps_; }
  KeyEvent read_event() override;
  bool event_waiting() override;
  std::optional<KeyEvent> peek_event() override;
  void discard_paste() override;
  bool take_resize() override;
  bool take_waiting(bool (*matches)(const KeyEvent&)) override;

 private:
  using Input = std::variant<KeyEvent, ConsoleSize>;
  ConsoleSize size_;
  std::deque<Input> queue_;
  bool type_ahead_ = false;
  bool console_ = true;
  bool started_ = false;
  bool resized_ = false;
  int beeps_ = 0;
  int present_count_ = 0;
  std::string title_;
  std::string clipboard_text_;
  std::vector<ScreenCell> cells_;
  ConsoleSize presented_size_;
  Cursor cursor_;
};

}  // namespace vorn
