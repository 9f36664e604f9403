#include "platform/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "platform/cp866_unicode.h"

extern char** environ;

namespace vorn {

ClipboardState clipboard;

namespace {

// A system clipboard tool: its fixed argument vector and the environment variable that names
// the display it needs (without a display the tool could only fail).
struct ClipboardTool {
  std::array<const char*, 5> argv;  // ended by nullptr
  const char* display_variable;
};

constexpr std::array copy_tools = {
    ClipboardTool{{"wl-copy"}, "WAYLAND_DISPLAY"},
    ClipboardTool{{"xclip", "-selection", "clipboard"}, "DISPLAY"},
    ClipboardTool{{"xsel", "--clipboard", "--input"}, "DISPLAY"},
};
constexpr std::array paste_tools = {
    ClipboardTool{{"wl-paste", "--no-newline"}, "WAYLAND_DISPLAY"},
    ClipboardTool{{"xclip", "-selection", "clipboard", "-o"}, "DISPLAY"},
};

// A tool that does not answer within this time is killed: the editor must not hang on it.
constexpr auto tool_time_limit = std::chrono::milliseconds(1500);
// More than this much output from a paste tool is not read (a field holds at most a path).
constexpr std::size_t paste_read_limit = 64 * 1024;

std::optional<std::string> find_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    if (!folder.empty()) {
      std::string candidate = std::string(folder) + "/" + std::string(name);
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

std::optional<std::string> usable_tool(const ClipboardTool& tool) {
  const char* display = std::getenv(tool.display_variable);
  if (display == nullptr || *display == '\0') return std::nullopt;
  return find_on_path(tool.argv[0]);
}

// A pipe whose ends are closed when the object goes.
struct Pipe {
  std::array<int, 2> ends{-1, -1};
  Pipe() {
    if (pipe2(ends.data(), O_CLOEXEC) != 0) ends = {-1, -1};
  }
  ~Pipe() {
    close_end(0);
    close_end(1);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  bool ok() const { return ends[0] >= 0; }
  void close_end(int index) {
    if (ends[static_cast<std::size_t>(index)] >= 0) close(ends[static_cast<std::size_t>(index)]);
    ends[static_cast<std::size_t>(index)] = -1;
  }
};

// SIGPIPE is ignored while a tool runs, so a tool that quits early cannot end the program.
struct IgnoredSigpipe {
  struct sigaction old {};
  IgnoredSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
  }
  ~IgnoredSigpipe() { sigaction(SIGPIPE, &old, nullptr); }
  IgnoredSigpipe(const IgnoredSigpipe&) = delete;
  IgnoredSigpipe& operator=(const IgnoredSigpipe&) = delete;
};

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits for the tool until the deadline, then kills it; true when it ended with status 0.
bool reap(pid_t child, Clock::time_point deadline) {
  int status = 0;
  while (true) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    if (remaining_ms(deadline) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    poll(nullptr, 0, 10);
  }
}

// Writes `input` to the tool's standard input and, when `capture` is set, reads its standard
// output; its other outputs go to /dev/null (a copy tool that stays in the background to serve
// the selection must not hold our pipe open). Nothing when the tool cannot be started, fails
// or takes too long.
std::optional<std::string> run_tool(const std::string& program, const ClipboardTool& tool,
                                    std::string_view input, bool capture) {
  Pipe to_tool;
  Pipe from_tool;
  if (!to_tool.ok() || !from_tool.ok()) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_tool.ends[0], STDIN_FILENO);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, from_tool.ends[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::array<char*, 5> argv{};
  for (std::size_t i = 0; i < tool.argv.size(); ++i) argv[i] = const_cast<char*>(tool.argv[i]);
  pid_t child = -1;
  const IgnoredSigpipe no_sigpipe;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  to_tool.close_end(0);
  from_tool.close_end(1);
  // A tool that stops reading must not block the write.
  fcntl(to_tool.ends[1], F_SETFL, O_NONBLOCK);
  const Clock::time_point deadline = Clock::now() + tool_time_limit;
  std::size_t written = 0;
  std::string output;
  bool reading = capture;
  while (remaining_ms(deadline) > 0 && (to_tool.ends[1] >= 0 || reading)) {
    // The tool's input ends once all is written; poll skips the closed (negative) ends.
    if (written == input.size()) to_tool.close_end(1);
    if (to_tool.ends[1] < 0 && !reading) break;
    std::array<pollfd, 2> waits{pollfd{to_tool.ends[1], POLLOUT, 0},
                                pollfd{reading ? from_tool.ends[0] : -1, POLLIN, 0}};
    if (poll(waits.data(), waits.size(), remaining_ms(deadline)) <= 0) break;
    if (waits[0].revents != 0) {
      const ssize_t n = write(to_tool.ends[1], input.data() + written, input.size() - written);
      if (n <= 0) {
        to_tool.close_end(1);
        written = input.size();
      } else {
        written += static_cast<std::size_t>(n);
      }
    }
    if (waits[1].revents != 0) {
      std::array<char, 4096> chunk;
      const ssize_t n = read(from_tool.ends[0], chunk.data(), chunk.size());
      if (n <= 0) {
        reading = false;
      } else if (output.size() < paste_read_limit) {
        output.append(chunk.data(), static_cast<std::size_t>(n));
      }
    }
  }
  from_tool.close_end(0);
  to_tool.close_end(1);
  if (!reap(child, deadline)) return std::nullopt;
  return output;
}

// The length of the UTF-8 sequence that `lead` starts, or 0 for a byte that starts none.
std::size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string utf8_to_cp866(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_length(lead);
    if (length == 0 || i + length > text.size()) {
      out += '?';
      ++i;
      continue;
    }
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    bool well_formed = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      well_formed = well_formed && (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    if (!well_formed) {
      out += '?';
      ++i;
      continue;
    }
    const int byte = unicode_to_cp866(code);
    out += byte < 0 ? '?' : static_cast<char>(byte);
    i += length;
  }
  return out;
}

void copy_text_to_clipboard(std::string_view text) {
  clipboard.text = text;
  if (!clipboard.system_clipboard) return;
  for (const ClipboardTool& tool : copy_tools) {
    if (const auto program = usable_tool(tool)) {
      if (run_tool(*program, tool, text, false)) return;
    }
  }
  if (clipboard.terminal != nullptr) clipboard.terminal->set_clipboard(text);
}

std::string paste_text_from_clipboard() {
  if (clipboard.system_clipboard) {
    for (const ClipboardTool& tool : paste_tools) {
      if (const auto program = usable_tool(tool)) {
        if (const auto output = run_tool(*program, tool, {}, true)) return *output;
      }
    }
  }
  return clipboard.text;
}

// A zero byte (a byte of a pattern) goes as U+0000 rather than as the blank CP866 shows for it,
// so that a paste gives it back.
void copy_to_clipboard(std::string_view text) {
  std::string utf8;
  for (const char c : text) append_utf8(utf8, c == 0 ? U'\0' : cp866_to_unicode(static_cast<std::uint8_t>(c)));
  copy_text_to_clipboard(utf8);
}

std::string paste_from_clipboard() { return utf8_to_cp866(paste_text_from_clipboard()); }

void reset_clipboard() { clipboard = ClipboardState{}; }

}  // namespace vorn
