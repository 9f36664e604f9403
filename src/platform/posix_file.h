// Thin wrappers over the POSIX file calls. Each returns its result together with the errno
// the call left (0 on success), so that the file layer can map failures to device errors
// and nothing else in the program touches errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace vorn {

struct SysResult {
  std::int64_t value = -1;  // the call's result; -1 on failure
  int error = 0;            // errno after the call; 0 when it succeeded
  bool ok() const { return error == 0; }
};

// What is kept of a file at open, to be put back at close.
struct FileTimes {
  struct timespec access {};
  struct timespec modification {};
};

SysResult sys_test_write_access(const char* path);
// Opens a regular file or block device for reading (or reading and writing); anything else
// (a directory, a FIFO, a socket, a character device) fails with EINVAL, never blocking.
SysResult sys_open_existing(const char* path, bool for_writing);
// Creates a new file for reading and writing. A name that exists, a symlink included (even
// one that points nowhere), fails with EEXIST: nothing is emptied and no link is followed.
SysResult sys_create(const char* path);
SysResult sys_close(int fd);
SysResult sys_read(int fd, void* destination, std::size_t count);
SysResult sys_write(int fd, const void* source, std::size_t count);
// Seeks and reports the new position; `whence` is SEEK_SET, SEEK_CUR or SEEK_END.
SysResult sys_seek(int fd, std::uint64_t offset, int whence);
SysResult sys_read_times(int fd, FileTimes& times);
SysResult sys_write_times(int fd, const FileTimes& times);
SysResult sys_read_mode(const char* path, mode_t& mode);
SysResult sys_write_mode(const char* path, mode_t mode);

bool path_exists(const char* path);

// The full path of a name: the resolved path when it exists, else the current directory
// joined with the name.
std::string full_path(std::string_view name);
// The directory that holds the running program, with a trailing '/'.
std::string program_directory();

}  // namespace vorn
