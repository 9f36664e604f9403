// The signals that matter while the terminal is in our modes. Handlers only note what
// happened and wake the input wait through a pipe; the exceptions are the ways the
// program stops running (a fault, any signal whose default action ends the process, a second
// SIGTERM or SIGHUP, a suspend, exit, std::terminate), which put the terminal back at once
// with bytes prepared beforehand.
#pragma once

#include <termios.h>

#include <string_view>

namespace vorn {

struct SignalReport {
  bool resized = false;      // SIGWINCH
  bool interrupted = false;  // SIGINT
  int termination = 0;       // the first SIGTERM or SIGHUP, kept until the handlers go
  bool continued = false;    // SIGCONT
  bool resumed = false;      // SIGCONT after our own suspend, which gave the terminal back
};

// Installs the handlers; `saved` is the terminal mode to put back on `input_fd`.
void install_terminal_signals(int input_fd, int output_fd, const termios* saved);
// The bytes that give the terminal back; an emergency restore writes them when the
// terminal is in our modes, which `set_terminal_active` tells.
void set_emergency_restore(std::string_view bytes);
void set_terminal_active(bool active);
// Puts back the handlers found at install.
void remove_terminal_signals();

// Readable when a signal has come; -1 when not installed.
int terminal_signal_fd();
// What came since the last report.
SignalReport take_signal_report();

// Writes the restore bytes and the saved terminal mode when the terminal is in our
// modes; async-signal-safe.
void emergency_terminal_restore();

}  // namespace vorn
