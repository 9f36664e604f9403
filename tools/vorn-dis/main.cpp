// vorn-dis: a batch listing of x86 code in the Decode notation, for a whole file or a range of
// it on standard output.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "records/settings.h"
#include "platform/posix_file.h"
#include "disasm/decoder.h"
#include "disasm/hex_digits.h"
#include "disasm/instruction_text.h"
#include "vorn_version.h"

namespace {

using namespace vorn;

constexpr std::string_view usage_line =
    "usage: vorn-dis [-16|-32|-64] [--start HEX] [--count N] [--bytes W] [--raw] [--signed-imm] "
    "[--no-short] [--no-signed-disp] [--no-nop-runs] [--vxd] FILE\n";

constexpr std::string_view help_text =
    "Usage: vorn-dis [-16|-32|-64] [--start HEX] [--count N] [--bytes W] [--raw] [options] FILE\n"
    "       vorn-dis --help | --version\n"
    "\n"
    "Lists the bytes of FILE as x86 instructions, one a line, in the notation of vorn's Decode view.\n"
    "\n"
    "  -16, -32, -64      the code's width (32 unless given)\n"
    "  --start HEX        the file offset to start at (0)\n"
    "  --count N          list N instructions at most (to the end of the file)\n"
    "  --bytes W          show up to W bytes of each instruction, 0 to 15 (8)\n"
    "  --raw              OFFSET<TAB>LENGTH<TAB>TEXT lines\n"
    "  --signed-imm       negative immediates with a minus sign\n"
    "  --no-short         0..9 and -9..-1 in full width, not as one digit\n"
    "  --no-signed-disp   negative displacements without a minus sign\n"
    "  --no-nop-runs      each 90 byte (nop) on its own line, not a run as one\n"
    "  --vxd              int 20h read as a VxD service call\n"
    "  --help, --version  print this text or the version and exit\n"
    "\n"
    "See vorn-dis(1).\n";

struct ListingOptions {
  int mode_bits = 32;
  std::uint64_t start = 0;
  std::optional<std::uint64_t> count;
  int bytes_width = 8;
  bool raw = false;
  std::uint32_t decode_options = 0;
  std::string file;
};

std::uint32_t default_decode_options() {
  std::uint32_t options = 0;
  if (is_on(settings.short_numbers)) options |= decode_option::short_numbers;
  if (is_on(settings.signed_immediates)) options |= decode_option::signed_immediates;
  if (is_on(settings.signed_displacements)) options |= decode_option::signed_displacements;
  if (is_on(settings.nop_runs)) options |= decode_option::nop_runs;
  return options;
}

template <typename Number>
bool parse_number(std::string_view text, int base, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc{} && end == text.data() + text.size() && !text.empty();
}

// A switch that only sets or clears one decode option.
bool apply_flag(std::string_view arg, ListingOptions& options) {
  struct Flag {
    std::string_view name;
    std::uint32_t bit;
    bool on;
  };
  constexpr std::array flags = {
      Flag{"--signed-imm", decode_option::signed_immediates, true},
      Flag{"--no-short", decode_option::short_numbers, false},
      Flag{"--no-signed-disp", decode_option::signed_displacements, false},
      Flag{"--no-nop-runs", decode_option::nop_runs, false},
      Flag{"--vxd", decode_option::vxd_calls, true},
  };
  for (const Flag& flag : flags) {
    if (arg != flag.name) continue;
    options.decode_options = flag.on ? options.decode_options | flag.bit : options.decode_options & ~flag.bit;
    return true;
  }
  return false;
}

// Reads the value of an option that takes one; false when it is missing or malformed.
bool apply_valued(std::string_view arg, std::string_view value, ListingOptions& options) {
  if (arg == "--start") return parse_number(value, 16, options.start);
  if (arg == "--count") {
    std::uint64_t count = 0;
    if (!parse_number(value, 10, count)) return false;
    options.count = count;
    return true;
  }
  if (arg == "--bytes") return parse_number(value, 10, options.bytes_width) && options.bytes_width >= 0 &&
                               options.bytes_width <= max_instruction_length;
  return false;
}

std::optional<ListingOptions> parse_arguments(int argc, char** argv) {
  ListingOptions options;
  options.decode_options = default_decode_options();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-16" || arg == "-32" || arg == "-64") {
      options.mode_bits = arg == "-16" ? 16 : arg == "-32" ? 32 : 64;
    } else if (arg == "--raw") {
      options.raw = true;
    } else if (apply_flag(arg, options)) {
      continue;
    } else if (arg == "--start" || arg == "--count" || arg == "--bytes") {
      if (i + 1 >= argc || !apply_valued(arg, argv[++i], options)) return std::nullopt;
    } else if (arg.starts_with('-') || !options.file.empty()) {
      return std::nullopt;
    } else {
      options.file = arg;
    }
  }
  if (options.file.empty()) return std::nullopt;
  return options;
}

// A file opened the way the viewer opens one: its kind is checked before and after the open,
// so that a name replaced by a FIFO in between neither blocks the open nor is read.
class OpenedFile {
 public:
  explicit OpenedFile(const char* path) : fd_(static_cast<int>(sys_open_existing(path, false).value)) {}
  ~OpenedFile() {
    if (fd_ >= 0) sys_close(fd_);
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The file read through a window, so that files of any size are listed in constant memory.
class CodeWindow {
 public:
  CodeWindow(int fd, std::uint64_t start) : fd_(fd), base_(start) {
    at_end_ = !sys_seek(fd_, start, SEEK_SET).ok();
    fill();
  }

  // True while an instruction starts inside the file.
  bool has_bytes() const { return position_ < filled_; }
  std::uint64_t offset() const { return base_ + position_; }
  std::size_t available() const { return filled_ - position_; }

  // The 16 bytes at the current offset, zero-padded past the end of the file.
  std::span<const std::uint8_t, instruction_buffer_size> bytes() {
    if (available() < instruction_buffer_size) refill();
    return std::span<const std::uint8_t, instruction_buffer_size>(buffer_.data() + position_, instruction_buffer_size);
  }

  void advance(std::size_t length) { position_ += std::min(length, available()); }

 private:
  static constexpr std::size_t window_size = 1 << 16;

  void refill() {
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(position_), buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.begin());
    base_ += position_;
    filled_ -= position_;
    position_ = 0;
    fill();
  }

  void fill() {
    while (!at_end_ && filled_ < window_size) {
      const SysResult got = sys_read(fd_, buffer_.data() + filled_, window_size - filled_);
      at_end_ = !got.ok() || got.value <= 0;
      if (!at_end_) filled_ += static_cast<std::size_t>(got.value);
    }
    std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.end(), std::uint8_t{0});
  }

  int fd_;
  bool at_end_ = false;
  std::uint64_t base_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::array<std::uint8_t, window_size + instruction_buffer_size> buffer_;
};

// Standard output gathered into large writes: a listing is a great many short lines, and a
// write of each through stdio would cost more than its decoding. Lines are built in place in
// the buffer, which is not cleared first: every byte written out was stored by a line.
class ListingOutput {
 public:
  // The longest line: a 16-digit address, the byte columns, the text and its annotations.
  static constexpr std::size_t line_room = 128 + 2 * TextLine::capacity;

  ListingOutput() = default;
  ListingOutput(const ListingOutput&) = delete;
  ListingOutput& operator=(const ListingOutput&) = delete;

  // Where the next line goes; it may take up to line_room bytes.
  char* line_start() { return buffer_.data() + used_; }
  // Takes the line that ends at `end`.
  void finish_line(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.data());
    if (used_ > buffer_.size() - line_room) write_out();
  }
  // Writes what is gathered; false when any write of the listing failed (a full disk, say).
  bool finish() {
    write_out();
    return !failed_ && std::fflush(stdout) == 0;
  }
  bool failed() const { return failed_; }

 private:
  void write_out() {
    failed_ = failed_ || std::fwrite(buffer_.data(), 1, used_, stdout) != used_;
    used_ = 0;
  }

  std::array<char, std::size_t{1} << 17> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

char* put_text(std::string_view text, char* to) {
  copy_text(text.data(), text.size(), to);
  return to + text.size();
}

// A file offset as eight hexadecimal digits, sixteen joined by a backtick above 4 GiB.
char* put_offset(std::uint64_t offset, char* to) {
  if ((offset >> 32) != 0) {
    to = store_hex_digits(static_cast<std::uint32_t>(offset >> 32), 8, to);
    *to++ = '`';
  }
  return store_hex_digits(static_cast<std::uint32_t>(offset), 8, to);
}

// The byte columns: `shown` bytes in hexadecimal, blanks up to `width` bytes, and the two
// blanks before the text. The digits are stored four bytes at a time, then blanks over the
// ones not shown: stores of a fixed size, whatever the counts.
char* put_byte_columns(const std::uint8_t* bytes, std::size_t shown, int width, char* to) {
  for (std::size_t i = 0; i < shown; i += 4) {
    std::uint32_t four = 0;
    std::memcpy(&four, bytes + i, sizeof four);
    store_hex_digits(__builtin_bswap32(four), 8, to + 2 * i);
  }
  constexpr std::string_view blanks = "                                  ";
  static_assert(blanks.size() == 2 * max_instruction_length + 4);
  std::memcpy(to + 2 * shown, blanks.data(), blanks.size());
  return to + 2 * width + 2;
}

// One listing line: OFFSET: HEXBYTES  TEXT, or OFFSET<TAB>LENGTH<TAB>TEXT when raw.
char* put_line(const ListingOptions& options, const Instruction& in, const InstructionText& text,
               std::size_t shown_bytes, char* to) {
  to = put_offset(in.address, to);
  if (options.raw) {
    *to++ = '\t';
    to = std::to_chars(to, to + 4, static_cast<int>(in.length)).ptr;
    *to++ = '\t';
    to = put_text(text.text.view(), to);
  } else {
    to = put_text(": ", to);
    to = put_byte_columns(in.bytes, shown_bytes, options.bytes_width, to);
    to = put_text(text.text.view(), to);
    to = put_text(text.annotations.view(), to);
  }
  *to++ = '\n';
  return to;
}

int list_file(const ListingOptions& options) {
  // A FIFO would block the open (and take a writer's data); only files are listed.
  const FileKind kind = file_kind(options.file.c_str());
  if (kind != FileKind::missing && !viewable(kind)) {
    const std::string_view what = kind_name(kind);
    std::fprintf(stderr, "vorn-dis: cannot list %s: %.*s\n", options.file.c_str(), static_cast<int>(what.size()),
                 what.data());
    return 1;
  }
  const OpenedFile file(options.file.c_str());
  if (!file.is_open()) {
    std::fprintf(stderr, "vorn-dis: cannot open %s\n", options.file.c_str());
    return 1;
  }
  CodeWindow window(file.fd(), options.start);
  Instruction in;
  InstructionText text;
  ListingOutput output;
  for (std::uint64_t n = 0; window.has_bytes() && (!options.count || n < *options.count) && !output.failed(); ++n) {
    decode_instruction(window.bytes(), options.mode_bits, window.offset(), options.decode_options,
                       &plain_text_hooks, in);
    text.annotations.clear();
    format_instruction(in, text);
    const std::size_t shown = std::min<std::size_t>({in.length, window.available(),
                                                     static_cast<std::size_t>(options.bytes_width)});
    output.finish_line(put_line(options, in, text, shown, output.line_start()));
    window.advance(in.length);
  }
  if (!output.finish()) {
    std::fprintf(stderr, "vorn-dis: cannot write the listing\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(help_text.data(), stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("vorn-dis %.*s\n", static_cast<int>(program_version.size()), program_version.data());
    return 0;
  }
  const std::optional<ListingOptions> options = parse_arguments(argc, argv);
  if (!options) {
    std::fputs(usage_line.data(), stderr);
    return 2;
  }
  return list_file(*options);
}
