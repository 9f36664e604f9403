// Little-endian fields of executable headers, read from byte copies whose length may fall
// short of the field: missing bytes read as zero, so a truncated header never reads outside
// its copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn {

inline std::uint8_t byte_field(std::span<const std::uint8_t> bytes, std::size_t at) {
  return at < bytes.size() ? bytes[at] : std::uint8_t{0};
}

inline std::uint16_t word_field(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(byte_field(bytes, at) | byte_field(bytes, at + 1) << 8);
}

inline std::uint32_t dword_field(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(word_field(bytes, at)) | static_cast<std::uint32_t>(word_field(bytes, at + 2)) << 16;
}

inline std::uint64_t qword_field(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint64_t>(dword_field(bytes, at)) | static_cast<std::uint64_t>(dword_field(bytes, at + 4)) << 32;
}

// v rounded up to a multiple of m; v itself when either is 0.
constexpr std::uint64_t round_up(std::uint64_t v, std::uint64_t m) {
  return v != 0 && m != 0 ? m * ((v + m - 1) / m) : v;
}

}  // namespace vorn
