/*
 * Runs each file-system call of the program through guarded_call, so that a device error can raise
 * the retry box before the result comes back. The two reads also turn any failure left after the
 * retries into -1.
 */
#include "file/guarded_calls.h"

#include <cerrno>

#include "records/program_state.h"
#include "records/settings.h"

namespace vorn {

// The box is held back only when a search across the command-line files runs with quiet_search on;
// either one alone still allows it.
bool retry_allowed() { return !(program.search_across_files && is_on(settings.quiet_search)); }

SysResult guarded_test_write_access(const char* path) {
  // A read-only file system only means that the file cannot be written: no question.
  return guarded_call(Transfer::none, [&] {
    SysResult result = sys_test_write_access(path);
    if (result.error == EROFS) result.error = EACCES;
    return result;
  });
}

SysResult guarded_open(const char* path, bool for_writing) {
  return guarded_call(Transfer::none, [&] { return sys_open_existing(path, for_writing); });
}

SysResult guarded_create(const char* path) {
  return guarded_call(Transfer::none, [&] { return sys_create(path); });
}

SysResult guarded_set_mode(int fd, mode_t mode) {
  return guarded_call(Transfer::none, [&] { return sys_write_mode(fd, mode); });
}

std::int64_t guarded_read(int fd, void* destination, std::size_t count) {
  const SysResult result = guarded_call(Transfer::reading, [&] { return sys_read(fd, destination, count); });
  // -1 on an ordinary failure as well as on an aborted device error, so callers see one failure
  // value.
  return device_error != 0 || !result.ok() ? -1 : result.value;
}

std::int64_t guarded_read_at(int fd, void* destination, std::size_t count, std::uint64_t offset) {
  const SysResult result =
      guarded_call(Transfer::reading, [&] { return sys_read_at(fd, destination, count, offset); });
  return device_error != 0 || !result.ok() ? -1 : result.value;
}

}  // namespace vorn
