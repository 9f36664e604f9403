// The open file as the Decode-page benchmarks draw it: detected as the viewer detects it (with
// the names layer in place), image addresses shown, the decoding width fixed. The caller then
// puts the page where it wants it (`top_offset`, `cursor_offset`).
#pragma once

#include "disasm/decode_view.h"
#include "exe/executable_hooks.h"
#include "exe/executable_state.h"
#include "names/name_lookup.h"
#include "records/file_ring.h"
#include "records/file_state.h"

namespace vorn::bench {

inline FileState& file_for_decode_page(int bits) {
  install_executable_formats();
  install_decode_view();
  install_names();
  detect_open_file(current_file());
  FileState& file = current_file();
  file.address_display = 1;
  file.decode_bits = bits;
  file.decode_automatic = 0;
  return file;
}

}  // namespace vorn::bench
