#include "disasm/decode_lines.h"

#include <algorithm>
#include <cstring>

#include "view_services/annotation_hooks.h"
#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "records/settings.h"
#include "disasm/decode_image_hooks.h"
#include "disasm/decode_options.h"
#include "disasm/decoder.h"
#include "disasm/instruction_text.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "nav/jump_labels.h"
#include "views/block.h"
#include "views/display_translation.h"

namespace vorn {

DecodeLineTable decode_line_table;

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";
constexpr std::size_t comment_limit = 64;
constexpr int code_kind = 3;  // a jump label that opens the Decode view

// The offset of the instruction being written, for the markers of its jump labels.
std::uint64_t line_offset = 0;

// Copies the instruction bytes at `offset` (zeros past the end of the file) and returns how
// many of them the file has.
std::uint32_t fetch_bytes(std::uint64_t offset, std::span<std::uint8_t, instruction_buffer_size> bytes) {
  std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
  const std::uint64_t size = file_context.file_size;
  if (offset >= size) return 0;
  const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes.size(), size - offset));
  const FileState& state = current_file();
  if (offset < state.buffer_start || offset + wanted > state.buffer_end) {
    // Enough for a page and for backing up a page before it.
    ensure_visible(offset, static_cast<std::uint32_t>((max_bytes_width * view_rows) + instruction_buffer_size));
  }
  if (offset < state.buffer_start || offset >= state.buffer_end) return 0;
  const auto held = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, state.buffer_end - offset));
  std::memcpy(bytes.data(), byte_at(offset), held);
  return held;
}

// A target in the form of the line offsets, so that it reads and can be typed into the go-to
// line as they do: relative to the offset base, as wide as the offset column, an image address
// after a '.'. A target before the file shows '-' and its distance from the file's start.
void write_target_text(std::uint64_t value, bool address_display, TextLine& out) {
  unsigned flags = offset_flags::width_by_screen | offset_flags::terminate;
  if (address_display) flags |= offset_flags::address;
  else if (value > file_context.file_size) flags |= offset_flags::signed_value;
  char text[24];
  std::string_view shown = offset_text(value, ' ', flags, text);
  if (shown.front() == ' ') shown.remove_prefix(1);
  out.append(shown);
}

// The file offset of a target shown as an image address or as an offset; false when an image
// address maps to none.
bool target_offset(std::uint64_t value, bool address_display, std::uint64_t& target) {
  target = value;
  return !address_display ||
         (decode_image_hooks.offset_of_address != nullptr && decode_image_hooks.offset_of_address(value, target));
}

void append_label_marker(std::uint64_t target, TextLine& out) {
  const JumpMarker marker = add_jump_label(code_kind, target, line_offset);
  out.append(std::string_view(marker.text.data(), marker.length));
}

// A jump or call target: its text, then the marker of its label.
void format_target(std::uint64_t value, bool address_display, TextLine& out) {
  write_target_text(value, address_display, out);
  std::uint64_t target = 0;
  if (target_offset(value, address_display, target)) append_label_marker(target, out);
}

// The place a RIP-relative operand refers to: its name where it has one (an import slot of a
// 64-bit PE image reads "KERNEL32.dll!ExitProcess"), else the target's text; then the marker.
void format_referenced_place(std::uint64_t value, bool address_display, TextLine& out) {
  std::uint64_t target = 0;
  const bool in_file = target_offset(value, address_display, target);
  const char* name = in_file ? name_at(target) : nullptr;
  if (name != nullptr) {
    out.append(name);
  } else {
    write_target_text(value, address_display, out);
  }
  if (in_file) append_label_marker(target, out);
}

// A number that is a named image address reads as the name.
void format_number(std::uint64_t value, int size, TextLine& out) {
  const char* name = decode_image_hooks.name_of_value != nullptr ? decode_image_hooks.name_of_value(value, size) : nullptr;
  if (name != nullptr) {
    out.append(name);
  } else {
    write_plain_number(value, size, out);
  }
}

// While instruction starts are only being looked for, immediates get no characters.
char screen_character(std::uint8_t byte) { return static_cast<char>(display_char(byte)); }

void immediate_written(std::uint64_t value, int size, InstructionText& out) {
  if (!jump_labels_frozen) append_immediate_characters(value, size, out, screen_character);
}

bool is_return(const Instruction& instruction) {
  if (instruction.map != map_selector::one_byte) return false;
  switch (instruction.opcode) {
    case 0xC2: case 0xC3: case 0xCA: case 0xCB: case 0xCF: return true;
    default: return false;
  }
}

void append_comment(std::string_view comment, TextLine& out) {
  out.append(" ;");
  out.append(comment.substr(0, comment_limit));
}

// The user's comment of the offset, or the separator after a return of an i386 image.
void append_line_comment(std::uint64_t offset, const Instruction& instruction, TextLine& out) {
  if (const char* comment = comment_at(offset)) {
    append_comment(comment, out);
  } else if (decode_image_hooks.i386_image != nullptr && decode_image_hooks.i386_image() &&
             !settings.return_separator.empty() && is_return(instruction)) {
    append_comment(settings.return_separator, out);
  }
}

std::uint8_t byte_colour(std::uint64_t offset) {
  if (offset == current_file().cursor_offset) return palette_colour(palette_index::view_cursor);
  if (in_block(offset)) return palette_colour(palette_index::hex_block);
  if (is_fixup_byte(offset)) return palette_colour(palette_index::fixup_bytes);
  return palette_colour(palette_index::view_text);
}

void put_bytes(DecodeLine& line, std::uint64_t offset, std::span<const std::uint8_t> bytes, int column) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int at = column + 2 * static_cast<int>(i);
    line.put(at, hex_digits[bytes[i] >> 4]);
    line.put(at + 1, hex_digits[bytes[i] & 0xF]);
    const std::uint8_t colour = byte_colour(offset + i);
    for (int cell = at; cell < at + 2 && cell < view_width; ++cell) line.attrs[static_cast<std::size_t>(cell)] = colour;
  }
}

std::uint64_t instruction_address(std::uint64_t offset, std::uint32_t options) {
  std::uint64_t address = offset;
  if ((options & decode_option::address_display) != 0 && image_address_hooks.image_address != nullptr) {
    image_address_hooks.image_address(offset, address);
  }
  return address;
}

}  // namespace

std::uint64_t offset_being_decoded() { return line_offset; }

DecodeColumns decode_columns() {
  const int width = offset_column_width();
  return DecodeColumns{width, width + 2, width + 4, width + 5 + 2 * decode_options.bytes_width};
}

void DecodeLine::clear(std::uint8_t attr) {
  chars.fill(' ');
  attrs.fill(attr);
  length = 0;
}

void DecodeLine::put(int column, char character) {
  if (column < 0 || column >= view_width) return;
  chars[static_cast<std::size_t>(column)] = character;
  length = std::max(length, column + 1);
}

int DecodeLine::put_text(int column, std::string_view text) {
  // The part of the text inside the view, copied at once: every line passes its whole text here.
  const long end = static_cast<long>(column) + static_cast<long>(text.size());
  const long from = std::max(column, 0);
  const long to = std::min<long>(end, view_width);
  if (from < to) {
    std::memcpy(chars.data() + from, text.data() + (from - column), static_cast<std::size_t>(to - from));
    length = std::max(length, static_cast<int>(to));
  }
  return static_cast<int>(end);
}

int decode_at(std::uint64_t offset, DecodeLine* line, bool with_bytes) {
  std::array<std::uint8_t, instruction_buffer_size> bytes;
  const std::uint32_t held = fetch_bytes(offset, bytes);
  const std::uint32_t options = decoder_option_bits();
  const int bits = current_file().decode_bits == 32 || current_file().decode_bits == 64 ? current_file().decode_bits : 16;
  TextHooks hooks{bits != 16 ? decode_image_hooks.annotate_operand : nullptr, format_number, format_target,
                  immediate_written, format_referenced_place};
  Instruction instruction;
  const int length = decode_instruction(bytes, bits, instruction_address(offset, options), options,
                                        line != nullptr ? &hooks : nullptr, instruction);
  if (line == nullptr) return length;

  static InstructionText out;
  out.annotations.clear();
  line_offset = offset;
  format_instruction(instruction, out);
  append_line_comment(offset, instruction, out.annotations);
  const DecodeColumns columns = decode_columns();
  line->put_text(line->put_text(columns.text, out.text.view()), out.annotations.view());
  if (with_bytes) {
    const auto shown = std::min<std::size_t>({static_cast<std::size_t>(length), held,
                                              static_cast<std::size_t>(decode_options.bytes_width)});
    put_bytes(*line, offset, std::span(bytes.data(), shown), columns.bytes);
  }
  return length;
}

std::uint64_t DecodeLineTable::end_of(int index) const {
  return index + 1 < count ? starts[static_cast<std::size_t>(index + 1)] : page_end;
}

int DecodeLineTable::line_of(std::uint64_t offset) const {
  for (int i = count - 1; i >= 0; --i) {
    const std::uint64_t start = starts[static_cast<std::size_t>(i)];
    if (start > offset) continue;
    return offset < end_of(i) || offset == start ? i : -1;
  }
  return -1;
}

}  // namespace vorn
