// The console backend of a real terminal: raw mode, the alternate screen, the screen image
// sent as escape sequences, and key events decoded from what the terminal sends.
#pragma once

#include <termios.h>

#include <chrono>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/console_backend.h"
#include "platform/key_sequence_decoder.h"
#include "platform/terminal_renderer.h"

namespace vorn {

class TerminalBackend final : public ConsoleBackend {
 public:
  // The terminal on standard input and output.
  TerminalBackend() : TerminalBackend(0, 1) {}
  // Any pair of descriptors; output to a pipe or a file works for measuring the bytes sent.
  TerminalBackend(int input_fd, int output_fd);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  bool is_console() override;
  ConsoleSize size() override;
  void start() override;
  void stop() override;

  void present(std::span<const ScreenCell> cells, ConsoleSize size) override;
  void present_runs(std::span<const ScreenCell> cells, ConsoleSize size, std::span<const CellRun> runs) override;
  void set_cursor(int row, int column, bool visible, bool large) override;
  void set_title(std::string_view text) override;
  // OSC 52, sent in order with the frames (never inside one).
  void set_clipboard(std::string_view text) override;
  void beep() override;

  KeyEvent read_event() override;
  bool event_waiting() override;
  std::optional<KeyEvent> peek_event() override;
  void discard_paste() override;
  bool take_resize() override;
  bool take_waiting(bool (*matches)(const KeyEvent&)) override;

  // Bytes written so far (the benchmark's measure).
  std::size_t bytes_written() const { return bytes_written_; }

 private:
  using Clock = std::chrono::steady_clock;

  void open_writer();
  void close_writer();
  void enter_modes();
  std::string exit_sequence() const;
  void ask_keyboard_protocol();
  void follow_protocol_reply();
  // On the way out: reads and drops the answers to the queries that are still due.
  void drop_due_replies();
  void handle_signals();
  void take_waiting_input();
  void resume_after_suspend();
  void apply_raw_mode();
  void take_type_ahead();
  void repaint_later();
  void write_title();
  // Reads what the terminal sent, waiting at most `timeout_ms` (negative: without limit).
  // False when nothing came in time.
  bool read_input(int timeout_ms);
  void decode(std::string_view bytes);
  void queue_decoded();
  // Acts on the delays that have run out: the Esc delay, a stuck paste, the modifier
  // release, the Linux console's shift-state poll; and on the keyboard-protocol reply.
  void handle_timers();
  void poll_linux_modifiers();
  int wait_limit_ms() const;
  void note_delivered(const KeyEvent& event);
  // Takes in what the terminal sent, without waiting.
  void take_input();

  // Output. Bytes go out whole: a terminal that stops reading (a stalled link, flow control)
  // is waited for a while, then the rest is kept and sent once it reads again, so that no
  // character or sequence is ever cut. While a rest waits, later frames, cursor changes and
  // titles are held back (frames supersede each other) and shown by a full repaint after it.
  void write_out(std::string_view bytes);
  // True while a rest of earlier output waits; first sends what the terminal takes of it now.
  bool output_stalled();
  // How long a write waits for a terminal that takes nothing: not at all, up to the stall limit
  // (taking in keys meanwhile), or, on the way out, until it reads again or the program is asked
  // to end: the exit sequence must reach a terminal held by flow control.
  enum class Patience { none, stall_limit, until_end_requested };
  // Writes what the terminal takes of `bytes`, waiting as `patience` says; returns how many
  // bytes are done (all of them when the terminal is gone).
  std::size_t write_some(std::string_view bytes, Patience patience);
  bool wait_until_writable(int fd, Patience patience);
  int output_descriptor() const;
  void show_held_back();
  // Sends the picture, or holds it back while earlier output is still unsent. With `changed`,
  // only those cells can differ from what was shown last.
  void show_picture(std::optional<std::span<const CellRun>> changed = std::nullopt);
  std::string title_bytes() const;

  int input_fd_;
  int output_fd_;
  // The non-blocking descriptor output goes through while started, or -1.
  int writer_fd_ = -1;
  termios saved_{};
  bool has_saved_ = false;
  bool started_ = false;
  bool linux_console_ = false;
  bool kitty_pushed_ = false;
  bool other_keys_set_ = false;
  bool bare_modifiers_ = false;
  bool linux_modifier_poll_ = false;
  std::uint32_t linux_modifiers_ = 0;
  bool input_ended_ = false;
  // The keyboard-protocol query under way: asked, or the kitty protocol pushed and its flags
  // asked again; its reply is due by `reply_due_`.
  enum class ProtocolQuery { none, asked, confirming };
  ProtocolQuery protocol_query_ = ProtocolQuery::none;
  Clock::time_point reply_due_;
  bool resized_ = false;
  ConsoleSize visible_{80, 25};

  KeySequenceDecoder decoder_;
  std::deque<KeyEvent> events_;
  std::vector<KeyEvent> decoded_;
  Clock::time_point held_since_;
  Clock::time_point last_input_;
  // The modifiers of the last modified key, released by a synthesised event when nothing
  // follows in time (terminals that do not report bare modifier keys).
  std::uint32_t fallback_modifiers_ = 0;
  Clock::time_point fallback_due_;

  TerminalRenderer renderer_;
  TerminalCursor cursor_;
  std::string out_;
  // The rest of a write the terminal did not take in time, sent before anything else.
  std::string unsent_;
  // What was held back while a rest waited: the latest frame, a cursor change, the title.
  // The last image presented (partial updates change it in place); a held frame shows it.
  std::vector<ScreenCell> picture_;
  ConsoleSize picture_size_;
  bool frame_held_ = false;
  bool cursor_held_ = false;
  bool title_held_ = false;
  // The title last set, sent again when the program comes back from a suspend.
  std::string title_;
  std::size_t bytes_written_ = 0;
};

}  // namespace vorn
