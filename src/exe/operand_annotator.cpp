#include "exe/operand_annotator.h"

#include <algorithm>
#include <array>

#include "disasm/decode_image_hooks.h"
#include "disasm/decode_lines.h"
#include "exe/executable_state.h"
#include "file/file_context.h"
#include "nav/jump_labels.h"
#include "records/settings.h"
#include "view_services/annotation_hooks.h"
#include "views/code_pages.h"
#include "views/display_translation.h"

namespace vorn {

namespace {

constexpr int decode_kind = 3;  // a label that opens the Decode view
constexpr int hex_kind = 2;     // a label that opens the Hex view
constexpr std::uint32_t annotated_size = 4;

void add_label(int kind, std::uint64_t target, TextLine& out) {
  const JumpMarker marker = add_jump_label(kind, target, offset_being_decoded());
  out.append(std::string_view(marker.text.data(), marker.length));
}

// The file offset of a target as the instruction shows it: an image address with the address
// display on, else a file offset. All ones when it maps to none.
std::uint64_t shown_target_offset(const Instruction& in, std::uint64_t target) {
  if ((in.options & decode_option::address_display) != 0) return executable.image.address_to_offset(target);
  return target;
}

bool is_indirect_call_or_jump(const Instruction& in) {
  return in.bytes != nullptr && in.bytes[0] == 0xFF && (in.bytes[1] == 0x15 || in.bytes[1] == 0x25);
}

// call or jmp through a slot of memory (the import table): a Decode label for what the slot holds.
void label_slot_target(const Operand& o, InstructionText& out) {
  const std::uint64_t slot = executable.image.address_to_offset(static_cast<std::uint32_t>(o.displacement));
  if (slot == no_address) return;
  std::uint32_t target = 0;
  if (!read_file_dword(slot, target) || target == 0) return;
  const std::uint64_t offset = executable.image.address_to_offset(target);
  if (offset != no_address) add_label(decode_kind, offset, out.operand_suffix);
}

bool is_jump_through_memory(std::uint64_t offset) {
  std::array<std::uint8_t, 2> bytes{};
  return read_file_bytes(offset, bytes.data(), 2) == 2 && bytes[0] == 0xFF && bytes[1] == 0x25;
}

// A jump or call target with a name is written as the name. In a PE image, targets that are
// themselves jumps through memory (import thunks) stay numbers; in an ELF image such a target
// is a PLT entry, and its name ("puts@plt") is what the reader wants to see.
int name_target(const Instruction& in, const Operand& o, InstructionText& out) {
  const std::uint64_t offset = shown_target_offset(in, in.address + in.length + o.value);
  if (offset == no_address) return 0;
  if (executable.effective_kind == FormatKind::pe && is_jump_through_memory(offset)) return 0;
  const char* name = name_at(offset);
  if (name == nullptr) return 0;
  out.text.append(name);
  add_label(decode_kind, offset, out.text);
  return 1;
}

constexpr std::size_t text_bytes = 128;
constexpr int single_byte_set = 0;
constexpr int utf16_set = 1;

// The leading characters of `text` that belong to a character set of strings.
std::string leading_members(std::string_view text, int set) {
  std::size_t length = 0;
  while (length < text.size() && is_member(static_cast<std::uint8_t>(text[length]), set)) ++length;
  return std::string(text.substr(0, length));
}

// The text that the bytes at an address hold, in screen characters: the characters of strings
// from the first byte on, enough of them (one more when a zero ends them); failing that, the
// same of the bytes read as UTF-16 units converted through the file's code page. Empty: none.
std::string pointed_text(std::span<const std::uint8_t> bytes) {
  const int minimum = settings.minimum_text_length;
  const std::string_view single(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (count_members(single, static_cast<int>(text_bytes), single_byte_set) >= minimum) {
    std::string text = leading_members(single, single_byte_set);
    for (char& character : text) character = static_cast<char>(display_char(static_cast<std::uint8_t>(character)));
    return text;
  }
  std::string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto unit = static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
    units += unit == 0 ? '\0' : static_cast<char>(display_unit(unit));
  }
  if (count_members(units, static_cast<int>(text_bytes / 2), utf16_set) >= minimum) return leading_members(units, utf16_set);
  return {};
}

void append_text_comment(std::string_view text, TextLine& annotations) {
  annotations.append(" ;'");
  annotations.append(text);
  annotations.append('\'');
}

// A place in the file that code refers to: the text there as a comment, and a Hex label for
// it when it has a text or lies in the file.
void annotate_pointed_offset(std::uint64_t offset, InstructionText& out) {
  std::array<std::uint8_t, text_bytes> bytes{};
  const std::uint64_t available = offset < file_context.file_size ? file_context.file_size - offset : 0;
  const std::uint32_t count = read_file_bytes(offset, bytes.data(), static_cast<std::uint32_t>(std::min<std::uint64_t>(available, bytes.size())));
  const std::string text = pointed_text(std::span(bytes.data(), count));
  if (!text.empty()) append_text_comment(text, out.annotations);
  if (!text.empty() || offset < file_context.file_size) add_label(hex_kind, offset, out.operand_suffix);
}

// A value that may be an address in the image, annotated as the place it points at.
void annotate_pointer(std::uint64_t value, InstructionText& out) {
  if (value < executable.image.pe->header().image_base) return;
  const std::uint64_t offset = executable.image.address_to_offset(value);
  if (offset != no_address) annotate_pointed_offset(offset, out);
}

// A memory operand whose doubleword holds a named address: " ;&name" follows the instruction,
// unless a text it points at was already noted.
void annotate_pointer_name(std::uint64_t address, int size, InstructionText& out) {
  if (decode_image_hooks.pointer_name == nullptr || !out.annotations.empty()) return;
  const std::string name = decode_image_hooks.pointer_name(address, size);
  if (name.empty()) return;
  out.annotations.append(" ;");
  out.annotations.append(name);
}

bool is_plain_address(const Operand& o) {
  return (o.memory_flags & (memory_flag::base | memory_flag::index)) == 0 &&
         (o.memory_flags & memory_flag::displacement) != 0 && o.displacement_size == annotated_size;
}

// 64-bit code of a PE image: a RIP-relative operand gets the text it points at as a comment
// (the place itself, by name where it has one, is the comment the operand writes after it),
// or the name of the address its quadword holds; jump and call targets read as their names.
// A call through an import slot gets no text.
int annotate_64bit_pe_operand(const Instruction& in, const Operand& o, InstructionText& out) {
  if (o.operand_class == OperandClass::relative) return o.size == annotated_size ? name_target(in, o, out) : 0;
  if (o.operand_class != OperandClass::memory || (o.memory_flags & memory_flag::rip_relative) == 0 ||
      is_indirect_call_or_jump(in)) {
    return 0;
  }
  const std::uint64_t offset = shown_target_offset(in, in.address + in.length + static_cast<std::uint64_t>(o.displacement));
  if (offset == no_address) return 0;
  annotate_pointed_offset(offset, out);
  annotate_pointer_name(executable.image.offset_to_va(offset), o.size, out);
  return 0;
}

}  // namespace

int annotate_image_operand(const Instruction& in, const Operand& o, InstructionText& out) {
  if (executable.effective_kind == FormatKind::elf && executable.image.elf) {
    return o.operand_class == OperandClass::relative && o.size == annotated_size ? name_target(in, o, out) : 0;
  }
  if (executable.effective_kind != FormatKind::pe || !executable.image.pe) return 0;
  if (in.mode == 8) return annotate_64bit_pe_operand(in, o, out);
  if (in.mode != annotated_size) return 0;
  switch (o.operand_class) {
    case OperandClass::memory:
      if (!is_plain_address(o)) return 0;
      if (is_indirect_call_or_jump(in)) {
        label_slot_target(o, out);
      } else {
        annotate_pointer(static_cast<std::uint32_t>(o.displacement), out);
      }
      annotate_pointer_name(static_cast<std::uint32_t>(o.displacement), o.size, out);
      return 0;
    case OperandClass::relative: return o.size == annotated_size ? name_target(in, o, out) : 0;
    case OperandClass::immediate:
      if (o.size == annotated_size) annotate_pointer(o.value & 0xFFFFFFFF, out);
      return 0;
    case OperandClass::direct_offset:
      if (o.address_size == annotated_size) {
        annotate_pointer(o.value & 0xFFFFFFFF, out);
        annotate_pointer_name(o.value & 0xFFFFFFFF, o.size, out);
      }
      return 0;
    default: return 0;
  }
}

}  // namespace vorn
