/*
 * Defines the one hook table; its pointers stay null until installed.
 */
#include "disasm/decode_image_hooks.h"

namespace vorn {

DecodeImageHooks decode_image_hooks;

}  // namespace vorn
