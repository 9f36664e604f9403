/*
 * Builds the text of file offsets and image addresses. shown_value picks the leading character and
 * the number to show: an image address, a value relative to the active offset base, or a distance
 * below zero. wants_64_bit_form decides from the width flags whether the high half appears, and
 * offset_text writes the digits. The image-model lookups come through image_address_hooks, and
 * while a hook is null the answer is false or the value unchanged.
 */
#include "view_services/offset_text.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/screen.h"
#include "records/file_ring.h"
#include "file/file_context.h"
#include "ui/format_text.h"

namespace vorn {

ImageAddressHooks image_address_hooks;

namespace {

constexpr int wide_screen_columns = 89;

// 4 GiB or more means some bit above the low 32 of the size is set.
bool is_big_file() { return (file_context.file_size >> 32) != 0; }

struct ShownValue {
  char first;
  std::uint64_t value;
};

// Example: offset 0x10 with an active base of -0x20 gives a relative value of -0x10, shown as '-'
// and 0x10. With a base of 0x1000 it gives `prefix` and 0x1010.
ShownValue shown_value(std::uint64_t offset, char prefix, unsigned flags) {
  if ((flags & offset_flags::address) != 0) return {'.', offset};
  if (address_display_applies()) {
    std::uint64_t address = 0;
    const auto& hooks = image_address_hooks;
    if (hooks.image_address != nullptr && hooks.image_address(offset, address)) return {'.', address};
    return {' ', offset};
  }
  const std::int64_t base = current_file().offset_base.active;
  if (base == 0) {
    // A jump target can lie before the file: the sum that made it went below 0.
    const bool negative = (flags & offset_flags::signed_value) != 0 && static_cast<std::int64_t>(offset) < 0;
    return negative ? ShownValue{'-', 0 - offset} : ShownValue{' ', offset};
  }
  // The sum wraps in 64 bits and is read as signed, so a negative base yields a distance below
  // zero.
  const auto relative = static_cast<std::int64_t>(offset + static_cast<std::uint64_t>(base));
  if (relative < 0) return {'-', 0 - static_cast<std::uint64_t>(relative)};
  return {prefix, static_cast<std::uint64_t>(relative)};
}

bool wants_64_bit_form(std::uint64_t value, unsigned flags) {
  if (!long_offsets()) return false;
  switch (flags & offset_flags::width_mask) {
    case offset_flags::width_64: return true;
    case offset_flags::width_by_screen: return screen_cols >= wide_screen_columns;
    // For example, 0x1'00000000 takes the 17-character form, while 0xFFFFFFFF keeps 8 digits.
    case offset_flags::width_by_value: return (value >> 32) != 0;
    default: return false;
  }
}

// Writes the low `count` hexadecimal digits of `value`, upper case; returns the end.
char* put_hex_digits(char* out, std::uint64_t value, int count) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  // Fills from the right, four bits per digit, so the digits of `value` above `count` are dropped.
  for (int i = count - 1; i >= 0; --i, value >>= 4) out[i] = digits[value & 0xF];
  return out + count;
}

}  // namespace

bool address_display_applies() {
  return image_address_hooks.address_display_applies != nullptr && image_address_hooks.address_display_applies();
}

bool image_addresses_pass_4gib() {
  return image_address_hooks.addresses_pass_4gib != nullptr && image_address_hooks.addresses_pass_4gib();
}

bool long_offsets() { return is_big_file() || (address_display_applies() && image_addresses_pass_4gib()); }

bool long_addresses() { return is_big_file() || image_addresses_pass_4gib(); }

bool image_loaded() { return image_address_hooks.image_loaded != nullptr && image_address_hooks.image_loaded(); }

// Without an image model or a converter, each address is its own offset and the answer is true.
bool offset_of_address(std::uint64_t address, std::uint64_t& offset) {
  if (!image_loaded() || image_address_hooks.offset_of_address == nullptr) {
    offset = address;
    return true;
  }
  return image_address_hooks.offset_of_address(address, offset);
}

const char* hex64_text(std::uint64_t value) {
  return format_text("%08X`%08X", static_cast<unsigned>(value >> 32), static_cast<unsigned>(value));
}

std::string address_digits(std::uint64_t value, bool wide) {
  if (wide) return hex64_text(value);
  std::array<char, 12> text{};
  std::snprintf(text.data(), text.size(), "%08llX", static_cast<unsigned long long>(value & 0xFFFFFFFF));
  return text.data();
}

const char* offset_text(std::uint64_t offset, char prefix, unsigned flags, char* buffer) {
  const ShownValue shown = shown_value(offset, prefix, flags);
  // Written digit by digit: every row of the Hex and Decode views shows one.
  std::array<char, 24> text{};
  char* end = text.data();
  *end++ = shown.first;
  if ((flags & offset_flags::leading_zero) != 0) *end++ = '0';
  if (wants_64_bit_form(shown.value, flags)) {
    end = put_hex_digits(end, shown.value >> 32, 8);
    *end++ = '`';
  }
  end = put_hex_digits(end, shown.value, 8);
  if (buffer == nullptr) return format_text("%s", text.data());
  const auto length = static_cast<std::size_t>(end - text.data());
  // Only the terminate flag adds the NUL; without it, the caller's buffer receives just the
  // characters.
  std::memcpy(buffer, text.data(), length + ((flags & offset_flags::terminate) ? 1 : 0));
  return buffer;
}

// "More than 88 columns" matches the 89 used by width_by_screen.
int offset_column_width() { return long_offsets() && screen_cols > 88 ? 17 : 8; }

}  // namespace vorn
