/*
 * Formats short texts into a ring of static buffers: each call takes the next buffer and
 * overwrites what was formatted there sixteen calls earlier.
 */
#include "ui/format_text.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace vorn {
namespace {

constexpr std::size_t ring_size = 16;
constexpr std::size_t buffer_size = 350;

std::array<std::array<char, buffer_size>, ring_size> ring{};
std::size_t last_buffer = ring_size - 1;  // the first call hands out buffer 0

}  // namespace

const char* format_text(const char* format, ...) {
  last_buffer = (last_buffer + 1) % ring_size;
  char* buffer = ring[last_buffer].data();
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a longer text to 349 bytes and its terminating NUL.
  std::vsnprintf(buffer, buffer_size, format, args);
  va_end(args);
  return buffer;
}

}  // namespace vorn
