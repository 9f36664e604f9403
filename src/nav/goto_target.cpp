/*
 * Turns a go-to request into a file offset or a failure, then moves there. resolve_goto_text
 * parses the text as hex, or as decimal when it ends in '%', and picks its meaning from the first
 * character and the one after the number. resolve_goto_value does the same for a value chosen from
 * a list. Both end in checked or stepped, which report jump_out_of_file rather than wrap. go_to
 * then shows the failure, or pushes the old place on the jump stack and sets the cursor.
 */
#include "nav/goto_target.h"

#include <optional>

#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "file/file_context.h"
#include "nav/jump_stack.h"
#include "expressions/number_reader.h"
#include "ui/messages.h"

namespace vorn {
namespace {

// From this size up, a percentage is taken of size / 100, which keeps the product smaller. Below
// it, the exact size is multiplied and then divided.
constexpr std::uint64_t small_file_limit = 65536;

// Returned as the offset of a place outside any file, and used as the limit in the overflow test.
constexpr std::uint64_t beyond_every_file = ~std::uint64_t{0};

// The part of the file that a percentage stands for; a part that 64 bits cannot hold lies
// beyond the end of every file, and is never taken modulo 2^64 to land inside one.
std::optional<std::uint64_t> percentage_of(std::uint64_t value, std::uint64_t file_size) {
  // A negative value in two's complement is scaled by its magnitude and then negated again.
  // Example: 50% of 1000 bytes is 50 * 1000 / 100 = 500, and 50% of 200000 bytes is 2000 * 50 =
  // 100000.
  const bool negative = static_cast<std::int64_t>(value) < 0;
  const std::uint64_t magnitude = negative ? 0 - value : value;
  const bool large = file_size >= small_file_limit;
  const std::uint64_t factor = large ? file_size / 100 : file_size;
  if (magnitude != 0 && factor > beyond_every_file / magnitude) return std::nullopt;
  const std::uint64_t part = large ? factor * magnitude : magnitude * factor / 100;
  return negative ? 0 - part : part;
}

GotoTarget checked(std::uint64_t offset, std::uint64_t file_size) {
  // An offset equal to the size is accepted, so the end of the file is a valid place.
  if (offset > file_size) return {GotoFailure::jump_out_of_file, offset};
  return {GotoFailure::none, offset};
}

// A step from the cursor: "-" steps back (the value is negative), "+" forward; a step past
// either end of the 64-bit range is out of the file, not wrapped around into it.
GotoTarget stepped(std::uint64_t cursor, std::uint64_t value, char sign, std::uint64_t file_size) {
  // A negative step is added as its two's complement, so going below zero wraps high. Cursor 0x10
  // with "-20" lands above the cursor and is out of file.
  const std::uint64_t target = cursor + value;
  const bool wrapped = sign == '+' ? target < cursor : target > cursor;
  if (wrapped) return {GotoFailure::jump_out_of_file, target};
  return checked(target, file_size);
}

}  // namespace

GotoTarget resolve_goto_text(std::string_view text, std::uint64_t cursor, std::uint64_t file_size,
                             std::int64_t base) {
  const char first = text.empty() ? '\0' : text.front();
  const bool percentage = !text.empty() && text.back() == '%';
  // A leading '.' is skipped before parsing; '+' and '-' are left to parse_number.
  const std::size_t start = first == '.' ? 1 : 0;
  std::uint64_t value = 0;
  const auto end = parse_number(text.substr(start), value, percentage ? 10 : 16);
  if (!end) return {GotoFailure::not_a_number, 0};
  const std::size_t terminator_at = start + *end;
  // The character right after the number decides whether it is a percentage.
  const char terminator = terminator_at < text.size() ? text[terminator_at] : '\0';
  if (terminator == '%') {
    const std::optional<std::uint64_t> part = percentage_of(value, file_size);
    if (!part) return {GotoFailure::jump_out_of_file, beyond_every_file};
    value = *part;
  } else if (first == '.' && !offset_of_address(value, value)) {
    return {GotoFailure::offset_out_of_file, 0};
  }
  if (first == '+' || first == '-') return stepped(cursor, value, first, file_size);
  if (first == '.') return checked(value, file_size);
  // A plain number is an offset as displayed: with base 0x400, "1000" goes to offset 0xC00.
  return checked(value - static_cast<std::uint64_t>(base), file_size);
}

GotoTarget resolve_goto_value(std::uint64_t value, std::uint64_t file_size, std::int64_t base) {
  // While addresses are not shown, the value is treated like a plain typed number.
  if (!address_display_applies()) return checked(value - static_cast<std::uint64_t>(base), file_size);
  std::uint64_t offset = 0;
  if (!offset_of_address(value, offset)) return {GotoFailure::offset_out_of_file, 0};
  return checked(offset, file_size);
}

bool go_to(const GotoTarget& target) {
  switch (target.failure) {
    case GotoFailure::jump_out_of_file: show_message("Jump out of file"); return false;
    case GotoFailure::offset_out_of_file: show_message("Offset is out of file"); return false;
    case GotoFailure::not_a_number: error_beep(); return false;
    case GotoFailure::none: break;
  }
  // The place being left is pushed before the cursor moves, so going back returns to it.
  push_position();
  current_file().cursor_offset = target.offset;
  return true;
}

bool goto_value(std::uint64_t value) {
  return go_to(resolve_goto_value(value, file_context.file_size, current_file().offset_base.active));
}

}  // namespace vorn
