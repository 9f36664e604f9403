// Guarded file calls: every file-system call of the program goes through one of these. A
// failure that is a device error raises the " (R)etry or (A)bort ? " box; Retry makes the
// call again, Abort returns its failure with `device_error` still set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "file/device_errors.h"
#include "platform/posix_file.h"

namespace vorn {

// False while a search across the command-line files runs quietly: no box is shown then.
bool retry_allowed();

// Asks " (R)etry or (A)bort ? " for a device error; true for Retry.
bool ask_retry(int code);

// Makes `call` (returning a SysResult) until it succeeds, fails without a device error, or the
// user aborts. Sets `device_error`. The box is not shown during a quiet search across files.
template <typename Call>
SysResult guarded_call(Transfer transfer, Call&& call) {
  for (;;) {
    const SysResult result = call();
    device_error = device_error_of(result.error, transfer);
    if (device_error == 0 || !retry_allowed() || !ask_retry(device_error)) return result;
  }
}

SysResult guarded_test_write_access(const char* path);
SysResult guarded_open(const char* path, bool for_writing);
SysResult guarded_create(const char* path);
SysResult guarded_set_mode(int fd, mode_t mode);
// Reading reports -1 whenever a device error is left after the retries.
std::int64_t guarded_read(int fd, void* destination, std::size_t count);
std::int64_t guarded_read_at(int fd, void* destination, std::size_t count, std::uint64_t offset);

}  // namespace vorn
