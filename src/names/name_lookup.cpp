#include "names/name_lookup.h"


#include "disasm/decode_image_hooks.h"
#include "exe/executable_state.h"
#include "exe/pe_image.h"
#include "names/name_store.h"
#include "names/symbol_names.h"
#include "view_services/annotation_hooks.h"

namespace vorn {
namespace {

bool display_on = true;
FormatKind kind_seen = FormatKind::mz;

// The kind at the cursor changed since the last look: names are shown again. Looked at on
// every lookup, which every drawn line makes, so the views never miss a change.
void follow_effective_kind() {
  if (executable.effective_kind == kind_seen) return;
  kind_seen = executable.effective_kind;
  display_on = true;
}

const char* name_hook(std::uint64_t offset) { return name_at_offset(offset, NameKind::name); }
const char* users_name_hook(std::uint64_t offset) { return users_name_at_offset(offset, NameKind::name); }

// The image address of an offset where the file has addresses, else the offset itself.
std::uint64_t offset_address(std::uint64_t offset) {
  return executable.image.has_addresses() ? executable.image.offset_to_va(offset) : offset;
}
const char* comment_hook(std::uint64_t offset) { return name_at_offset(offset, NameKind::comment); }

constexpr std::uint16_t elf_fixed_image = 2;  // ET_EXEC: its addresses are where it loads

// Numbers of code that are addresses in the image read as their names: in a PE image from its
// base up; in an ELF program loaded at fixed addresses. A position-independent ELF image
// starts at small addresses that its numbers (displacements from rip among them) would hit.
bool value_may_be_address(std::uint64_t value, int size) {
  const ExecutableImage& image = executable.image;
  if (executable.effective_kind == FormatKind::pe && image.pe) return size == 4 && value >= image.pe->header().image_base;
  if (executable.effective_kind == FormatKind::elf && image.elf) {
    return (size == 4 || size == 8) && image.elf->header().type == elf_fixed_image && value != 0;
  }
  return false;
}

const char* value_name_hook(std::uint64_t value, int size) {
  return value_may_be_address(value, size) ? name_at_address(value, NameKind::name) : nullptr;
}

// The file's symbol at an image address, for a name lookup that found no entry of the user.
const char* symbol_name_at(std::uint64_t address, NameKind kind) {
  if (kind != NameKind::name || address == no_address) return nullptr;
  const FileSymbol* symbol = shown_symbol_at(address);
  return symbol != nullptr ? symbol_text(*symbol) : nullptr;
}

std::string pointer_name_hook(std::uint64_t address, int size) { return pointer_name(address, true, size); }

}  // namespace

bool names_shown() {
  follow_effective_kind();
  return display_on;
}

void show_names(bool on) {
  follow_effective_kind();
  display_on = on;
}

void toggle_names_display() { show_names(!names_shown()); }

void names_file_detected() {
  kind_seen = executable.effective_kind;
  display_on = true;
  forget_symbol_texts();
}

void clear_names() {
  names.clear();
  forget_symbol_texts();
}

const char* users_name_at_offset(std::uint64_t offset, NameKind kind) {
  if (!names_shown()) return nullptr;
  const std::uint64_t va = offset_address(offset);
  if (va != no_address) {
    if (const NameEntry* local = names.find_at(NameScope::local, va, kind)) return local->text.c_str();
  }
  const NameEntry* global = names.find_at(NameScope::global, offset, kind);
  return global != nullptr ? global->text.c_str() : nullptr;
}

const char* name_at_offset(std::uint64_t offset, NameKind kind) {
  if (const char* users = users_name_at_offset(offset, kind)) return users;
  return names_shown() && executable.image.has_addresses() ? symbol_name_at(offset_address(offset), kind) : nullptr;
}

const char* name_at_address(std::uint64_t address, NameKind kind) {
  if (!names_shown()) return nullptr;
  if (const NameEntry* local = names.find_at(NameScope::local, address, kind)) return local->text.c_str();
  const std::uint64_t offset = executable.image.address_to_offset(address);
  const NameEntry* global = offset != no_address ? names.find_at(NameScope::global, offset, kind) : nullptr;
  if (global != nullptr) return global->text.c_str();
  return executable.image.has_addresses() ? symbol_name_at(address, kind) : nullptr;
}

std::string pointer_name(std::uint64_t position, bool is_address, int operand_size) {
  if (executable.effective_kind == FormatKind::mz || operand_size != static_cast<int>(image_pointer_size())) return {};
  const std::uint64_t offset = is_address ? executable.image.address_to_offset(position) : position;
  if (offset == no_address) return {};
  std::uint64_t pointer = 0;
  if (!read_image_pointer(offset, pointer)) return {};
  const char* name = name_at_address(pointer, NameKind::name);
  return name != nullptr ? std::string("&") + name : std::string();
}

NamePlace place_of_offset(std::uint64_t offset) {
  if (executable.effective_kind != FormatKind::mz && va_display()) {
    const std::uint64_t va = executable.image.offset_to_va(offset);
    if (va != no_address) return {NameScope::local, va};
  }
  return {NameScope::global, offset};
}

// Lookups a test put in place stay.
void install_names() {
  if (annotation_hooks.name_at == nullptr) annotation_hooks.name_at = name_hook;
  if (annotation_hooks.users_name_at == nullptr) annotation_hooks.users_name_at = users_name_hook;
  if (annotation_hooks.comment_at == nullptr) annotation_hooks.comment_at = comment_hook;
  if (decode_image_hooks.name_of_value == nullptr) decode_image_hooks.name_of_value = value_name_hook;
  if (decode_image_hooks.pointer_name == nullptr) decode_image_hooks.pointer_name = pointer_name_hook;
}

}  // namespace vorn
