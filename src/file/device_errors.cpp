/*
 * Maps errno values from guarded file calls to numbered device errors and gives each number a
 * name. The number that `device_error_of` returns is the index into the name table, so the order
 * of the names must stay in step with those numbers. `device_error` is defined here and starts at
 * 0.
 */
#include "file/device_errors.h"

#include <array>
#include <cerrno>

namespace vorn {

int device_error = 0;

namespace {

// Indexed by the code itself, so entry 0 doubles as the name for anything out of range.
constexpr std::array<std::string_view, 22> device_error_names = {
    "???",               "Write protect",     "Unknown unit",  "Drive not ready",
    "Unknown command",   "Data error",        "Bad request",   "Seek error",
    "Unknown media type", "Sector not found", "Printer out of paper", "Write fault",
    "Read fault",        "General failure",   "Sharing violation", "Lock violation",
    "Wrong diskette",    "Err35",             "Err36",         "Err37",
    "End of file",       "Disk full"};

}  // namespace

int device_error_of(int error, Transfer transfer) {
  switch (error) {
    case EROFS: return 1;
    case ENXIO:
    case ENODEV: return 2;
    case ENOMEDIUM: return 3;
    // The same errno depends on the direction: 12 when reading, 11 when writing, and 0 with
    // `Transfer::none`.
    case EIO:
      if (transfer == Transfer::reading) return 12;
      return transfer == Transfer::writing ? 11 : 0;
    case ETXTBSY:
    case EBUSY: return 14;
    case ENOLCK: return 15;
    case ENOSPC:
    case EDQUOT: return 21;
    default: return 0;
  }
}

std::string_view device_error_name(int code) {
  if (code < 0 || code >= static_cast<int>(device_error_names.size())) return device_error_names[0];
  return device_error_names[static_cast<std::size_t>(code)];
}

}  // namespace vorn
