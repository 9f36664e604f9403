// Feeds arbitrary bytes to the key decoder: the first byte picks the options and the size
// of the reads. Nothing may crash, and after a timeout nothing may stay held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/key_sequence_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  vorn::KeyDecoderOptions options;
  options.kitty = (data[0] & 1) != 0;
  options.linux_console = (data[0] & 2) != 0;
  options.erase_byte = (data[0] & 4) != 0 ? 0x08 : 0x7F;
  const std::size_t piece = 1 + (data[0] >> 3);
  vorn::KeySequenceDecoder decoder(options);
  std::vector<vorn::KeyEvent> events;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  for (std::size_t at = 0; at < bytes.size(); at += piece) decoder.feed(bytes.substr(at, piece), events);
  decoder.timeout(events);
  if (decoder.holding()) std::abort();
  return 0;
}
