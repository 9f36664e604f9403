/*
 * Holds the Decode options shared by every file and turns them, the PE status and the address hook
 * into the decoder's option bits. Ctrl-F1 either cycles the current file's decode_bits or turns
 * its automatic width on. follow_automatic_width then takes the width from the image model. The
 * bytes width cycles through 0..15.
 */
#include "disasm/decode_options.h"

#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "records/settings.h"
#include "disasm/decode_image_hooks.h"
#include "disasm/instruction.h"
#include "ui/status_line.h"

namespace vorn {

DecodeOptions decode_options;

namespace {

// The fourth press in a row, and every fourth one after it, selects the automatic width.
constexpr int presses_to_automatic = 4;

std::uint32_t bit_if(bool condition, std::uint32_t bit) { return condition ? bit : 0; }

}  // namespace

void reset_decode_options() {
  // The modulo keeps a bytes_column setting inside 0..15. The press count starts at 0.
  decode_options = DecodeOptions{is_on(settings.short_numbers), is_on(settings.signed_immediates),
                                 is_on(settings.signed_displacements), is_on(settings.nop_runs),
                                 settings.bytes_column % (max_bytes_width + 1), 0};
}

std::uint32_t decoder_option_bits() {
  // The address display applies only when the hook is installed and returns true.
  const bool addresses = image_address_hooks.address_display_applies != nullptr &&
                         image_address_hooks.address_display_applies();
  return bit_if(status_values.pe_image, decode_option::vxd_calls) |
         bit_if(addresses, decode_option::address_display) |
         bit_if(decode_options.short_numbers, decode_option::short_numbers) |
         bit_if(decode_options.signed_immediates, decode_option::signed_immediates) |
         bit_if(decode_options.signed_displacements, decode_option::signed_displacements) |
         bit_if(decode_options.nop_runs, decode_option::nop_runs);
}

void switch_instruction_width() {
  FileState& state = current_file();
  // Example: presses 1 to 3 go 16 -> 32 -> 64 -> 16. Press 4 turns the automatic width on and
  // leaves decode_bits as it was. Press 5 cycles again. A width other than 16 or 32 goes to 16.
  if (++decode_options.width_presses % presses_to_automatic == 0) {
    state.decode_automatic = 1;
    return;
  }
  state.decode_automatic = 0;
  state.decode_bits = state.decode_bits == 16 ? 32 : state.decode_bits == 32 ? 64 : 16;
}

void end_width_presses() { decode_options.width_presses = 0; }

void follow_automatic_width(std::uint64_t offset) {
  // Does nothing with the automatic width off or with no image model. A width of 0 leaves
  // decode_bits as it is.
  if (current_file().decode_automatic == 0 || decode_image_hooks.width_at == nullptr) return;
  const int width = decode_image_hooks.width_at(offset);
  if (width == 16 || width == 32 || width == 64) current_file().decode_bits = width;
}

void change_bytes_width(int step) {
  constexpr int widths = max_bytes_width + 1;
  // Adding `widths` before the modulo keeps a step of -1 from going negative: 0 - 1 + 16 = 15.
  decode_options.bytes_width = (decode_options.bytes_width + step + widths) % widths;
}

}  // namespace vorn
