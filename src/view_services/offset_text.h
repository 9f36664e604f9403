// The one text form of a file offset, shown wherever offsets are shown: relative to the
// offset base, or as an image address, in 8 digits or the 64-bit form for big files.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

namespace offset_flags {
inline constexpr unsigned width_64 = 0x000;          // 17 characters for big files
inline constexpr unsigned width_by_screen = 0x200;  // 17 characters from 89 columns on
inline constexpr unsigned width_by_value = 0x300;   // 8 digits while the high half is 0
inline constexpr unsigned width_8 = 0x100;          // always 8 digits
inline constexpr unsigned width_mask = 0x700;
inline constexpr unsigned leading_zero = 0x800;     // a '0' before the digits
inline constexpr unsigned terminate = 0x1000;       // a NUL after the digits
inline constexpr unsigned address = 0x2000;         // '.' and the value as given
inline constexpr unsigned signed_value = 0x4000;    // below 0 also without a base: '-' and the distance
}  // namespace offset_flags

// Hooks of the executable-image model: whether offsets are shown as image addresses, and the
// address of an offset (false when it maps to none).
struct ImageAddressHooks {
  bool (*address_display_applies)() = nullptr;
  bool (*image_address)(std::uint64_t offset, std::uint64_t& address) = nullptr;
  // Whether an image model is loaded, and the file offset of an image address (false when
  // the address lies outside the image).
  bool (*image_loaded)() = nullptr;
  bool (*offset_of_address)(std::uint64_t address, std::uint64_t& offset) = nullptr;
  // True when some address of the loaded image lies at or above 4 GiB.
  bool (*addresses_pass_4gib)() = nullptr;
};

bool address_display_applies();
bool image_loaded();
// The file offset of an image address: the address itself when no image is loaded.
bool offset_of_address(std::uint64_t address, std::uint64_t& offset);
extern ImageAddressHooks image_address_hooks;

// 17 characters: eight upper-case hex digits of the high half, a backtick, eight of the low.
const char* hex64_text(std::uint64_t value);
// An address of a list row: eight hexadecimal digits, or hex64_text when `wide` (the lists of
// files of 4 GiB and more).
std::string address_digits(std::uint64_t value, bool wide);

// Writes the offset text into `buffer` (at least 19 bytes), or into a ring buffer when none is
// given (then always NUL-terminated). Returns the text.
const char* offset_text(std::uint64_t offset, char prefix, unsigned flags, char* buffer = nullptr);

// True when the loaded image has addresses at or above 4 GiB.
bool image_addresses_pass_4gib();
// True when offsets may need more than 32 bits: in a file of 4 GiB or more, and while image
// addresses are shown of an image that reaches past 4 GiB. The offset texts, columns and
// fields then take the 64-bit form where their width rules allow it.
bool long_offsets();
// True when the addresses of names (image addresses or offsets) may need more than 32 bits.
bool long_addresses();

// 17 where offsets are long on screens above 88 columns, else 8.
int offset_column_width();

}  // namespace vorn
