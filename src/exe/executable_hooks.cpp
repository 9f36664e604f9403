/*
 * Connects the executable-format model to the hook tables that lower layers call. Each small
 * function here reads the global `executable`, and install_executable_formats puts them into the
 * tables. The address lookups turn the image's all-ones no_address answer into false, so a caller
 * gets a value only when one exists.
 */
#include "exe/executable_hooks.h"

#include "disasm/decode_image_hooks.h"
#include "exe/executable_state.h"
#include "exe/operand_annotator.h"
#include "view_services/annotation_hooks.h"
#include "view_services/offset_text.h"

namespace vorn {

namespace {

bool image_address(std::uint64_t offset, std::uint64_t& address) {
  const std::uint64_t va = executable.image.offset_to_va(offset);
  if (va == no_address) return false;
  address = va;
  return true;
}

bool image_with_addresses() { return executable.image.has_addresses(); }

bool addresses_pass_4gib() { return executable.image.addresses_pass_4gib(); }

bool image_offset_of(std::uint64_t address, std::uint64_t& offset) {
  const std::uint64_t found = executable.image.address_to_offset(address);
  if (found == no_address) return false;
  offset = found;
  return true;
}

// The automatic width at an offset; 0 where the file has no region to follow.
int width_at(std::uint64_t offset) {
  // The effective kind is updated first because code_width_at depends on it. The update may also
  // set the file's decode width when automatic width is on.
  update_effective_kind(offset);
  return executable.image.code_width_at(offset, executable.effective_kind);
}

bool i386_image() { return executable.image.i386; }

bool patched_by_fixup(std::uint64_t offset) { return executable.image.fixups.is_fixup_byte(offset); }

// A stand-in that a test installed before the run is kept.
template <typename Hook>
void install_unless_set(Hook& hook, Hook ours) {
  if (hook == nullptr) hook = ours;
}

}  // namespace

void install_executable_formats() {
  // The address hooks are replaced as a whole. The decode hooks below keep any function already
  // installed.
  image_address_hooks =
      ImageAddressHooks{va_display, image_address, image_with_addresses, image_offset_of, addresses_pass_4gib};
  install_unless_set(decode_image_hooks.width_at, width_at);
  install_unless_set(decode_image_hooks.i386_image, i386_image);
  install_unless_set(decode_image_hooks.offset_of_address, image_offset_of);
  install_unless_set(decode_image_hooks.annotate_operand, annotate_image_operand);
  // The fixup hook is always overwritten, with no check for an earlier setting.
  annotation_hooks.is_fixup_byte = patched_by_fixup;
}

}  // namespace vorn
