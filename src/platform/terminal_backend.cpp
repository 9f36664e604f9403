#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <span>

#include "platform/cell_runs.h"
#include "platform/terminal_modifiers.h"
#include "platform/terminal_signals.h"
#include "platform/unicode_text.h"

namespace vorn {
namespace {

using std::chrono::milliseconds;

// A lone ESC is the Esc key when nothing follows within this time.
constexpr milliseconds esc_delay{50};
// Without bare modifier reports, the modifiers of a key count as released after this.
constexpr milliseconds modifier_release_delay{1000};
// A paste whose end marker does not come within this time is over anyway.
constexpr milliseconds paste_give_up{1000};
// How long the terminal may take to answer a query.
constexpr milliseconds reply_limit{500};
// How long the way out waits at most for the answers still due.
constexpr milliseconds leftover_reply_limit{200};
// The Linux console's shift state is polled this often.
constexpr int linux_poll_ms = 50;
// Output the terminal does not take within this time waits while the program goes on.
constexpr milliseconds output_stall_limit{2000};

// The console event that is no key: the console layer reads past it (how a resize shows).
constexpr KeyEvent no_key_event{true, 0xFF, 0, 0, 0};

bool is_pasted(const KeyEvent& event) { return (event.control_state & control_key::pasted) != 0; }
// SIGINT stands for Ctrl-C / Ctrl-Break.
constexpr KeyEvent interrupt_event{true, 0x43, 0x45, 0x03, control_key::left_ctrl};

bool term_is_linux() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "linux";
}

termios raw_mode(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag = (mode.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

int milliseconds_until(std::chrono::steady_clock::time_point when) {
  const auto left = std::chrono::duration_cast<milliseconds>(when - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left + 1, 0, INT_MAX));
}

// The base64 form of `bytes` (RFC 4648, with padding), as OSC 52 carries text.
std::string base64_text(std::string_view bytes) {
  static constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      group = (group << 8) | (k < count ? static_cast<std::uint8_t>(bytes[at + k]) : 0u);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      out += k <= count ? digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return out;
}

}  // namespace

TerminalBackend::TerminalBackend(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd), linux_console_(term_is_linux()) {
  renderer_.set_linux_console(linux_console_);
  size();
}

TerminalBackend::~TerminalBackend() { stop(); }

bool TerminalBackend::is_console() { return isatty(input_fd_) == 1 && isatty(output_fd_) == 1; }

ConsoleSize TerminalBackend::size() {
  winsize window{};
  if (ioctl(output_fd_, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    visible_ = {window.ws_col, window.ws_row};
    return visible_;
  }
  // Not a terminal (a pipe, a file): nothing to clip to.
  visible_ = {INT_MAX, INT_MAX};
  return {80, 25};
}

void TerminalBackend::start() {
  if (started_) return;
  has_saved_ = tcgetattr(input_fd_, &saved_) == 0;
  KeyDecoderOptions options;
  options.linux_console = linux_console_;
  if (has_saved_ && saved_.c_cc[VERASE] != _POSIX_VDISABLE) options.erase_byte = saved_.c_cc[VERASE];
  decoder_ = KeySequenceDecoder(options);
  events_.clear();
  kitty_pushed_ = other_keys_set_ = bare_modifiers_ = input_ended_ = false;
  fallback_modifiers_ = 0;
  title_.clear();
  unsent_.clear();
  frame_held_ = cursor_held_ = title_held_ = false;
  install_terminal_signals(input_fd_, output_fd_, has_saved_ ? &saved_ : nullptr);
  open_writer();
  started_ = true;
  enter_modes();
  take_type_ahead();
  size();
  renderer_.invalidate();
  protocol_query_ = ProtocolQuery::none;
  if (has_saved_) ask_keyboard_protocol();
  char shift_state = 6;
  linux_modifier_poll_ = linux_console_ && ioctl(input_fd_, TIOCLINUX, &shift_state) == 0;
  linux_modifiers_ = 0;
}

void TerminalBackend::stop() {
  if (!started_) return;
  started_ = false;
  set_terminal_active(false);
  // What was held back need not be shown any more, but the rest of the last write goes out
  // before the exit sequence, which must not land inside one of its sequences.
  frame_held_ = cursor_held_ = title_held_ = false;
  unsent_ += exit_sequence();
  const bool end_requested = terminal_signal_fd() >= 0 && take_signal_report().termination != 0;
  write_some(unsent_, end_requested ? Patience::stall_limit : Patience::until_end_requested);
  unsent_.clear();
  drop_due_replies();
  if (has_saved_) tcsetattr(input_fd_, TCSANOW, &saved_);
  remove_terminal_signals();
  close_writer();
  kitty_pushed_ = other_keys_set_ = false;
  protocol_query_ = ProtocolQuery::none;
}

// The terminal opened a second time for writing, without blocking: a terminal that stops
// taking output must not stop the program. The descriptors given stay as they are, as
// the shell shares them.
void TerminalBackend::open_writer() {
  const char* name = ttyname(output_fd_);
  writer_fd_ = name != nullptr ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
}

void TerminalBackend::close_writer() {
  if (writer_fd_ >= 0) close(writer_fd_);
  writer_fd_ = -1;
}

// Keys typed before the terminal was ours (the program starting) went through its line mode,
// which turned Enter's CR into a line feed: they are taken in now, with that undone.
void TerminalBackend::take_type_ahead() {
  int waiting = 0;
  if (!has_saved_ || ioctl(input_fd_, FIONREAD, &waiting) != 0) return;
  const bool cr_to_lf = (saved_.c_iflag & (ICRNL | IGNCR | INLCR)) == ICRNL;
  std::array<char, 4096> buffer;
  while (waiting > 0) {
    const ssize_t got = read(input_fd_, buffer.data(), std::min(buffer.size(), static_cast<std::size_t>(waiting)));
    if (got <= 0) return;
    const auto bytes = std::span(buffer.data(), static_cast<std::size_t>(got));
    if (cr_to_lf) std::ranges::replace(bytes, '\n', '\r');
    decode(std::string_view(bytes.data(), bytes.size()));
    waiting -= static_cast<int>(got);
  }
}

void TerminalBackend::apply_raw_mode() {
  if (!has_saved_) return;
  const termios raw = raw_mode(saved_);
  tcsetattr(input_fd_, TCSANOW, &raw);
}

void TerminalBackend::enter_modes() {
  apply_raw_mode();
  std::string enter = "\x1b[?1049h\x1b[22;0t\x1b[?7l\x1b[?25l";
  // The Linux console has no application keypad worth having: its keypad operators would
  // come as SS3 R/Q/S, the same as F3, F2 and F4.
  if (!linux_console_) enter += "\x1b=";
  enter += "\x1b[?2004h\x1b[?1036h";
  if (kitty_pushed_) enter += "\x1b[>31u";
  if (other_keys_set_) enter += "\x1b[>4;2m";
  set_emergency_restore(exit_sequence());
  set_terminal_active(true);
  write_out(enter);
}

std::string TerminalBackend::exit_sequence() const {
  // A signal may put these bytes between two parts of a frame: CAN ends any sequence left
  // unfinished, so that none of them is taken in by it. An update block left open would keep the
  // terminal from showing anything: it ends next. Then the keyboard modes: their stacks belong
  // to the alternate screen.
  std::string bytes = "\x18\x1b[?2026l";
  if (kitty_pushed_) bytes += "\x1b[<u";
  if (other_keys_set_) bytes += "\x1b[>4m";
  bytes += "\x1b[?2004l";
  if (!linux_console_) bytes += "\x1b>";
  bytes += "\x1b[?1036l\x1b[?7h";
  bytes += linux_console_ ? "\x1b[?0c" : "\x1b[0 q";
  bytes += "\x1b[0m\x1b[?25h\x1b[23;0t\x1b[?1049l";
  return bytes;
}

// Asks for the kitty keyboard protocol; the device-attributes query after it is answered
// by every terminal, so its reply ends the wait. Nothing waits for the answer: the first frame
// is drawn and keys are read meanwhile, in the legacy encoding the terminal still uses.
void TerminalBackend::ask_keyboard_protocol() {
  write_out("\x1b[?u\x1b[c");
  protocol_query_ = ProtocolQuery::asked;
  reply_due_ = Clock::now() + reply_limit;
}

// Acts on the answer to the keyboard-protocol query once it came, or once it is overdue.
void TerminalBackend::follow_protocol_reply() {
  if (protocol_query_ == ProtocolQuery::none) return;
  if (!decoder_.take_device_attributes() && Clock::now() < reply_due_) return;
  if (protocol_query_ == ProtocolQuery::confirming) {
    const std::optional<int> flags = decoder_.take_kitty_flags();
    bare_modifiers_ = flags && (*flags & 8) != 0;
    protocol_query_ = ProtocolQuery::none;
    return;
  }
  const bool kitty = decoder_.take_kitty_flags().has_value();
  // The restore bytes undo the keyboard mode before the mode is set.
  kitty_pushed_ = kitty;
  other_keys_set_ = !kitty;
  set_emergency_restore(exit_sequence());
  if (kitty) {
    // The flags are asked again: the terminal says which of them it took.
    decoder_.set_kitty(true);
    write_out("\x1b[>31u\x1b[?u\x1b[c");
    protocol_query_ = ProtocolQuery::confirming;
    reply_due_ = Clock::now() + reply_limit;
  } else {
    write_out("\x1b[>4;2m");
    protocol_query_ = ProtocolQuery::none;
  }
}

// A program that ends right after its start (the usage text, F10 at once) leaves before the
// terminal has answered the keyboard-protocol query; the answer would then reach the shell as
// typed text. It is read (still in raw mode, so nothing echoes) and dropped, for a short while at
// most. One byte at a time: what the user types after it stays for the shell.
void TerminalBackend::drop_due_replies() {
  if (protocol_query_ == ProtocolQuery::none || input_ended_) return;
  const Clock::time_point deadline = std::min(reply_due_, Clock::now() + leftover_reply_limit);
  while (!decoder_.take_device_attributes() && Clock::now() < deadline) {
    pollfd input{input_fd_, POLLIN, 0};
    const int ready = poll(&input, 1, milliseconds_until(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    char byte = 0;
    if (read(input_fd_, &byte, 1) != 1) return;
    decoder_.feed(std::string_view(&byte, 1), decoded_);
    decoded_.clear();
  }
}

void TerminalBackend::handle_signals() {
  if (terminal_signal_fd() < 0) return;
  const SignalReport report = take_signal_report();
  if (report.termination != 0) throw EndRequested{report.termination};
  if (report.resumed) {
    resume_after_suspend();
  } else if (report.continued) {
    // Continued without our suspend (a stray SIGCONT, or after SIGSTOP): the modes are still
    // set, but the shell may have put the tty back to its own mode meanwhile.
    apply_raw_mode();
    repaint_later();
  }
  if (report.resized) {
    size();
    repaint_later();
  }
  if (report.interrupted) events_.push_back(interrupt_event);
}

// Forgets what the terminal shows and has the console layer draw everything again.
void TerminalBackend::repaint_later() {
  renderer_.invalidate();
  resized_ = true;
  if (events_.empty() || !(events_.front() == no_key_event)) events_.push_front(no_key_event);
}

void TerminalBackend::resume_after_suspend() {
  // The suspend gave the terminal back in the middle of whatever waited: the repaint below
  // replaces it.
  unsent_.clear();
  frame_held_ = cursor_held_ = title_held_ = false;
  enter_modes();
  if (!title_.empty()) write_title();
  size();
  repaint_later();
}

bool TerminalBackend::read_input(int timeout_ms) {
  // Waiting output goes on while keys are read; poll leaves out the descriptors given as -1.
  const int unsent_fd = unsent_.empty() ? -1 : output_descriptor();
  std::array<pollfd, 3> fds = {{{input_fd_, POLLIN, 0}, {terminal_signal_fd(), POLLIN, 0}, {unsent_fd, POLLOUT, 0}}};
  const int ready = poll(fds.data(), fds.size(), timeout_ms);
  if (ready <= 0) return ready < 0 && errno == EINTR;
  if (fds[2].revents != 0) output_stalled();
  if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) take_input();
  return true;
}

void TerminalBackend::take_input() {
  std::array<char, 4096> buffer;
  const ssize_t got = read(input_fd_, buffer.data(), buffer.size());
  if (got > 0) {
    decode(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
    // End of input, or the terminal is gone (EIO after a hang-up).
    input_ended_ = true;
  }
}

void TerminalBackend::decode(std::string_view bytes) {
  last_input_ = Clock::now();
  decoded_.clear();
  decoder_.feed(bytes, decoded_);
  if (decoder_.holding()) held_since_ = last_input_;
  queue_decoded();
}

void TerminalBackend::queue_decoded() {
  for (KeyEvent event : decoded_) {
    // The Linux console tells the modifiers only through its shift state.
    if (linux_modifier_poll_) event.control_state |= linux_modifiers_;
    events_.push_back(event);
  }
  decoded_.clear();
}

void TerminalBackend::handle_timers() {
  const auto now = Clock::now();
  if (decoder_.holding() && now >= held_since_ + esc_delay) {
    decoder_.timeout(decoded_);
    queue_decoded();
  }
  if (decoder_.in_paste() && now >= last_input_ + paste_give_up) decoder_.end_paste();
  if (fallback_modifiers_ != 0 && now >= fallback_due_) {
    for (const KeyEvent& event : modifier_change_events(fallback_modifiers_, fallback_modifiers_ & ~modifier_bits)) {
      events_.push_back(event);
    }
    fallback_modifiers_ = 0;
  }
  if (linux_modifier_poll_) poll_linux_modifiers();
  follow_protocol_reply();
}

void TerminalBackend::poll_linux_modifiers() {
  char shift_state = 6;
  if (ioctl(input_fd_, TIOCLINUX, &shift_state) != 0) return;
  const std::uint32_t now_held = linux_shift_state(shift_state);
  if (now_held == linux_modifiers_) return;
  for (const KeyEvent& event :
       modifier_change_events(linux_modifiers_ | control_key::num_lock, now_held | control_key::num_lock)) {
    events_.push_back(event);
  }
  linux_modifiers_ = now_held;
}

int TerminalBackend::wait_limit_ms() const {
  int limit = -1;
  const auto tighten = [&limit](int ms) { limit = limit < 0 ? ms : std::min(limit, ms); };
  if (decoder_.holding()) tighten(milliseconds_until(held_since_ + esc_delay));
  if (decoder_.in_paste()) tighten(milliseconds_until(last_input_ + paste_give_up));
  if (fallback_modifiers_ != 0) tighten(milliseconds_until(fallback_due_));
  if (linux_modifier_poll_) tighten(linux_poll_ms);
  if (protocol_query_ != ProtocolQuery::none) tighten(milliseconds_until(reply_due_));
  return limit;
}

void TerminalBackend::note_delivered(const KeyEvent& event) {
  // The event that stands for a resize is no key: the modifiers of the key before it are still
  // to be released.
  if (bare_modifiers_ || linux_modifier_poll_ || !event.key_down || event == no_key_event) return;
  const bool modifier_key = event.virtual_key >= 0x10 && event.virtual_key <= 0x12;
  const std::uint32_t modifiers = event.control_state & modifier_bits;
  fallback_modifiers_ = !modifier_key && modifiers != 0 ? event.control_state & ~control_key::enhanced : 0;
  fallback_due_ = Clock::now() + modifier_release_delay;
}

KeyEvent TerminalBackend::read_event() {
  for (;;) {
    handle_signals();
    if (!events_.empty()) {
      const KeyEvent event = events_.front();
      events_.pop_front();
      note_delivered(event);
      return event;
    }
    if (input_ended_) throw InputExhausted{};
    read_input(wait_limit_ms());
    handle_timers();
  }
}

// Takes in what the terminal has sent, without waiting (but for the rest of an Esc delay).
void TerminalBackend::take_waiting_input() {
  handle_signals();
  if (events_.empty() && !input_ended_) {
    read_input(0);
    // An ESC alone may be the Esc key: give it the rest of its delay.
    if (decoder_.holding() && events_.empty()) read_input(milliseconds_until(held_since_ + esc_delay));
    handle_timers();
  }
}

bool TerminalBackend::event_waiting() {
  take_waiting_input();
  return std::any_of(events_.begin(), events_.end(), [](const KeyEvent& event) { return !is_pasted(event); });
}

std::optional<KeyEvent> TerminalBackend::peek_event() {
  take_waiting_input();
  if (events_.empty()) return std::nullopt;
  return events_.front();
}

void TerminalBackend::discard_paste() {
  while (!events_.empty() && is_pasted(events_.front())) events_.pop_front();
  decoder_.skip_paste();
}

bool TerminalBackend::take_waiting(bool (*matches)(const KeyEvent&)) {
  handle_signals();
  if (!input_ended_) {
    // Unlike a look at the next event, this one reads on past the events already waiting.
    read_input(0);
    if (decoder_.holding()) read_input(milliseconds_until(held_since_ + esc_delay));
    handle_timers();
  }
  const auto found = std::ranges::find_if(events_, matches);
  if (found == events_.end()) return false;
  events_.erase(found);
  return true;
}

bool TerminalBackend::take_resize() {
  handle_signals();
  const bool resized = resized_;
  resized_ = false;
  return resized;
}

void TerminalBackend::present(std::span<const ScreenCell> cells, ConsoleSize size) {
  picture_.assign(cells.begin(), cells.end());
  picture_size_ = size;
  show_picture();
}

void TerminalBackend::present_runs(std::span<const ScreenCell> cells, ConsoleSize size,
                                   std::span<const CellRun> runs) {
  copy_cell_runs(cells, size, runs, picture_);
  picture_size_ = size;
  show_picture(runs);
}

void TerminalBackend::show_picture(std::optional<std::span<const CellRun>> changed) {
  if (output_stalled()) {
    frame_held_ = true;
    return;
  }
  out_.clear();
  if (changed) renderer_.render_runs(picture_, picture_size_, visible_, *changed, cursor_, out_);
  else renderer_.render_frame(picture_, picture_size_, visible_, cursor_, out_);
  write_out(out_);
}

void TerminalBackend::set_cursor(int row, int column, bool visible, bool large) {
  cursor_ = {row, column, visible, large};
  if (output_stalled()) {
    cursor_held_ = true;
    return;
  }
  out_.clear();
  renderer_.render_cursor(cursor_, out_);
  write_out(out_);
}

void TerminalBackend::set_title(std::string_view text) {
  title_ = text;
  write_title();
}

void TerminalBackend::write_title() {
  // The Linux console has no title and would show the text.
  if (linux_console_) return;
  if (output_stalled()) {
    title_held_ = true;
    return;
  }
  write_out(title_bytes());
}

std::string TerminalBackend::title_bytes() const {
  // File names may hold ESC, BEL or C1 controls, which would end or break the sequence: they
  // come as U+FFFD.
  std::string title = "\x1b]2;" + visible_utf8(title_);
  title += '\x07';
  return title;
}

void TerminalBackend::set_clipboard(std::string_view text) {
  // The Linux console has no clipboard sequence and would show the text.
  if (linux_console_) return;
  write_out("\x1b]52;c;" + base64_text(text) + '\x07');
}

// A beep that cannot sound now has no meaning later.
void TerminalBackend::beep() {
  if (!output_stalled()) write_out("\x07");
}

int TerminalBackend::output_descriptor() const { return writer_fd_ >= 0 ? writer_fd_ : output_fd_; }

void TerminalBackend::write_out(std::string_view bytes) {
  if (output_stalled()) {
    unsent_.append(bytes);
    return;
  }
  unsent_.assign(bytes.substr(write_some(bytes, Patience::stall_limit)));
}

bool TerminalBackend::output_stalled() {
  if (unsent_.empty()) return false;
  unsent_.erase(0, write_some(unsent_, Patience::none));
  if (unsent_.empty()) show_held_back();
  return !unsent_.empty();
}

// The rest is out, so the terminal shows the frame it belonged to. What was held back
// meanwhile follows, a held frame as a full repaint.
void TerminalBackend::show_held_back() {
  std::string bytes;
  if (frame_held_) {
    renderer_.invalidate();
    renderer_.render_frame(picture_, picture_size_, visible_, cursor_, bytes);
  } else if (cursor_held_) {
    renderer_.render_cursor(cursor_, bytes);
  }
  if (title_held_ && !linux_console_) bytes += title_bytes();
  frame_held_ = cursor_held_ = title_held_ = false;
  unsent_.assign(std::string_view(bytes).substr(write_some(bytes, Patience::none)));
}

std::size_t TerminalBackend::write_some(std::string_view bytes, Patience patience) {
  const int fd = output_descriptor();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      bytes_written_ += static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      if (patience != Patience::none && wait_until_writable(fd, patience)) continue;
      return done;
    }
    // The terminal is gone: what it shows is no longer known, and nothing is left to send.
    renderer_.invalidate();
    return bytes.size();
  }
  return done;
}

// Waits for the terminal to take output again, as long as `patience` says. False when it did not.
bool TerminalBackend::wait_until_writable(int fd, Patience patience) {
  const bool leaving = patience == Patience::until_end_requested;
  const auto deadline = Clock::now() + output_stall_limit;
  for (;;) {
    // Keys typed while the program leaves are left to the shell.
    const int keys_fd = leaving || input_ended_ ? -1 : input_fd_;
    std::array<pollfd, 3> fds = {{{fd, POLLOUT, 0}, {keys_fd, POLLIN, 0}, {leaving ? terminal_signal_fd() : -1, POLLIN, 0}}};
    const int ready = poll(fds.data(), fds.size(), leaving ? -1 : milliseconds_until(deadline));
    if (ready < 0 && errno != EINTR) return false;
    if (fds[0].revents != 0) return true;
    if (fds[1].revents != 0) take_input();
    if (leaving && (fds[2].revents != 0 || ready < 0) && take_signal_report().termination != 0) return false;
    if (!leaving && Clock::now() >= deadline) return false;
  }
}

}  // namespace vorn
