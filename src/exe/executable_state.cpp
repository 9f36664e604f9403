/*
 * Runs format detection over the open file and keeps the result in the global `executable` until
 * release or the next detection. Detection reads through read_at, so the buffer window is not
 * touched, and it reports through the message box while the quiet flag is set. The helpers after
 * it read bytes, doublewords and image-sized pointers. They take the bytes from the buffer window
 * when it holds the whole range.
 */
#include "exe/executable_state.h"

#include <array>
#include <cstring>

#include "exe/byte_fields.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "records/file_ring.h"
#include "ui/messages.h"
#include "ui/status_line.h"

namespace vorn {

ExecutableState executable;

namespace {

// The open file, read without disturbing the buffer window.
class OpenFileSource final : public ByteSource {
 public:
  std::uint64_t size() const override { return file_context.file_size; }
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) override {
    // An offset at or past the end reads as zero bytes. A zero count from read_at inside the file
    // becomes -1, a failure.
    if (offset >= file_context.file_size) return 0;
    const std::int64_t count = read_at(offset, destination.data(), static_cast<std::uint32_t>(destination.size()));
    return count == 0 ? -1 : count;
  }
};

// Messages go through the message box while detection is quiet; the relocations get the
// "Fixups prepare..." notice while they are read.
class MessageBoxNotices final : public DetectionNotices {
 public:
  void message(std::string_view text) override {
    show_message("%.*s", static_cast<int>(text.size()), text.data());
  }
  void busy(bool reading) override {
    if (reading) {
      show_processing("Fixups prepare...");
    } else {
      close_window();
    }
  }
};

// Detection messages are quiet (the setting decides) for as long as this lives.
class QuietDetection {
 public:
  QuietDetection() {
    quiet_detection = true;
    message_box_requested = false;
  }
  ~QuietDetection() { quiet_detection = false; }
  QuietDetection(const QuietDetection&) = delete;
  QuietDetection& operator=(const QuietDetection&) = delete;
};

}  // namespace

void detect_open_file(FileState& state) {
  {
    // The inner scope ends the quiet period, through QuietDetection's destructor, before the kinds
    // and status flags are set.
    const QuietDetection quiet;
    OpenFileSource source;
    MessageBoxNotices notices;
    executable = ExecutableState{detect_executable(source, notices)};
  }
  executable.header_kind = executable.image.kind;
  status_values.pe_image = executable.image.is_pe();
  status_values.elf_image = executable.image.elf.has_value();
  update_effective_kind(0);
  // QuietDetection's constructor cleared message_box_requested, so this records only whether this
  // detection asked for a box.
  state.detection_message_seen = message_box_requested ? 1 : 0;
}

void release_executable() {
  executable = ExecutableState{};
  status_values.pe_image = false;
  status_values.elf_image = false;
}

void update_effective_kind(std::uint64_t offset) {
  const ExecutableImage& image = executable.image;
  // Once the PE header view has been shown, the detected kind applies at every offset. Otherwise
  // offsets below image_data_start count as MZ, so in an MZ-signed file code_width_at answers 16
  // there.
  const bool image_kind = executable.pe_header_seen || offset >= image.image_data_start;
  executable.effective_kind = image_kind ? image.kind : FormatKind::mz;
  FileState& state = current_file();
  const int width = image.code_width_at(offset, executable.effective_kind);
  // A width of 0 means the file says nothing at that offset, so the current width is kept.
  if (state.decode_automatic != 0 && width != 0) state.decode_bits = width;
}

const FileSymbols& open_image_symbols() {
  OpenFileSource source;
  return executable.image.symbols(source);
}

bool va_display() { return executable.image.has_addresses() && current_file().address_display != 0; }

std::uint32_t read_file_bytes(std::uint64_t offset, std::uint8_t* destination, std::uint32_t count) {
  const FileState& state = current_file();
  // The whole range must lie in the window. Example: window 0x1000..0x2000, offset 0x1FFE, count 4
  // gives 4 > 2, so the bytes come from the file.
  if (offset >= state.buffer_start && offset < state.buffer_end && count <= state.buffer_end - offset) {
    std::memcpy(destination, byte_at(offset), count);
    return count;
  }
  const std::int64_t read = read_at(offset, destination, count);
  // A failed read and an empty read both give 0.
  return read > 0 ? static_cast<std::uint32_t>(read) : 0;
}

bool read_file_dword(std::uint64_t offset, std::uint32_t& value) {
  std::array<std::uint8_t, 4> bytes{};
  if (read_file_bytes(offset, bytes.data(), 4) != 4) return false;
  value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return true;
}

std::uint32_t image_pointer_size() {
  const ExecutableImage& image = executable.image;
  if (!image.has_addresses()) return 0;
  return image.pe ? image.pe->header().pointer_size() : image.elf->header().is_64 ? 8 : 4;
}

bool read_image_pointer(std::uint64_t offset, std::uint64_t& value) {
  const std::uint32_t size = image_pointer_size();
  if (size == 0) return false;
  // The bytes past a 4-byte slot stay zero from the initialiser, so the quadword read never picks
  // up stale data.
  std::array<std::uint8_t, 8> bytes{};
  if (read_file_bytes(offset, bytes.data(), size) != size) return false;
  value = qword_field(bytes, 0);
  return true;
}

}  // namespace vorn
