#include "names/name_lookup.h"


#include "disasm/decode_image_hooks.h"
#include "exe/executable_state.h"
#include "exe/pe_image.h"
#include "names/name_store.h"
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

const char* text_of(const NameEntry* entry) { return entry != nullptr ? entry->text.c_str() : nullptr; }

const char* name_hook(std::uint64_t offset) { return name_at_offset(offset, NameKind::name); }
const char* comment_hook(std::uint64_t offset) { return name_at_offset(offset, NameKind::comment); }

// Numbers of code in a PE image that are addresses in it read as their names.
const char* value_name_hook(std::uint64_t value, int size) {
  if (size != 4 || executable.effective_kind != FormatKind::pe || !executable.image.pe) return nullptr;
  if (value < executable.image.pe->header().image_base) return nullptr;
  return name_at_address(value, NameKind::name);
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
}

void clear_names() { names.clear(); }

const char* name_at_offset(std::uint64_t offset, NameKind kind) {
  if (!names_shown()) return nullptr;
  const std::uint64_t va = executable.image.is_pe() ? executable.image.offset_to_va(offset) : offset;
  if (va != no_address) {
    if (const NameEntry* local = names.find_at(NameScope::local, va, kind)) return local->text.c_str();
  }
  return text_of(names.find_at(NameScope::global, offset, kind));
}

const char* name_at_address(std::uint64_t address, NameKind kind) {
  if (!names_shown()) return nullptr;
  if (const NameEntry* local = names.find_at(NameScope::local, address, kind)) return local->text.c_str();
  const std::uint64_t offset = executable.image.address_to_offset(address);
  return offset != no_address ? text_of(names.find_at(NameScope::global, offset, kind)) : nullptr;
}

std::string pointer_name(std::uint64_t position, bool is_address, int operand_size) {
  if (executable.effective_kind != FormatKind::pe || operand_size != 4) return {};
  const std::uint64_t offset = is_address ? executable.image.address_to_offset(position) : position;
  if (offset == no_address) return {};
  std::uint32_t dword = 0;
  if (!read_file_dword(offset, dword)) return {};
  const char* name = name_at_address(dword, NameKind::name);
  return name != nullptr ? std::string("&") + name : std::string();
}

NamePlace place_of_offset(std::uint64_t offset) {
  if (executable.effective_kind == FormatKind::pe && va_display()) {
    const std::uint64_t va = executable.image.offset_to_va(offset);
    if (va != no_address) return {NameScope::local, va};
  }
  return {NameScope::global, offset};
}

// Lookups a test put in place stay.
void install_names() {
  if (annotation_hooks.name_at == nullptr) annotation_hooks.name_at = name_hook;
  if (annotation_hooks.comment_at == nullptr) annotation_hooks.comment_at = comment_hook;
  if (decode_image_hooks.name_of_value == nullptr) decode_image_hooks.name_of_value = value_name_hook;
  if (decode_image_hooks.pointer_name == nullptr) decode_image_hooks.pointer_name = pointer_name_hook;
}

}  // namespace vorn
