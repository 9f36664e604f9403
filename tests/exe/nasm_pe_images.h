// The Windows images that the build has nasm lay out from asm/pe_image.asm for these tests
// (PE32, and PE32+ with a small image base and with one above 4 GiB): what their headers say,
// and where they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::testing {

struct NasmPeImage {
  const char* name;
  std::uint16_t magic;
  std::uint64_t image_base;
  int width;
};

inline constexpr std::array<NasmPeImage, 3> nasm_pe_images = {{
    {"pe32", 0x10B, 0x400000, 32},
    {"pe64", 0x20B, 0x10000000, 64},
    {"pe64_high", 0x20B, 0x140000000, 64},
}};

inline std::string nasm_pe_image_path(std::string_view name) {
  return std::string(PE_IMAGE_DIR) + "/" + std::string(name) + ".exe";
}

}  // namespace vorn::testing
