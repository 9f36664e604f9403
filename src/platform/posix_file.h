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

// What a name stands for (symlinks followed), as far as viewing goes.
enum class FileKind { missing, regular, block_device, directory, fifo, socket, character_device, other };
FileKind file_kind(const char* path);
// Only regular files and block devices hold bytes that can be viewed and positioned in.
bool viewable(FileKind kind);
// "a directory", "a FIFO", "a socket", "a character device"; "" for what is viewable.
std::string_view kind_name(FileKind kind);

SysResult sys_test_write_access(const char* path);
// Opens a regular file or block device for reading (or reading and writing). The kind is
// checked before the open, so that a FIFO is never opened (which would release a writer
// waiting for a reader and lose what it writes); anything not viewable fails with EINVAL.
SysResult sys_open_existing(const char* path, bool for_writing);
// Creates a new file for reading and writing. A name that exists, a symlink included (even
// one that points nowhere), fails with EEXIST: nothing is emptied and no link is followed.
SysResult sys_create(const char* path);
SysResult sys_close(int fd);
SysResult sys_read(int fd, void* destination, std::size_t count);
// Reads at `offset` without moving the file position: one system call where a seek and a read
// took two. Short only at the end of the file; an offset past 2^63 - 1 fails with EINVAL.
SysResult sys_read_at(int fd, void* destination, std::size_t count, std::uint64_t offset);
SysResult sys_write(int fd, const void* source, std::size_t count);
// Seeks and reports the new position; `whence` is SEEK_SET, SEEK_CUR or SEEK_END.
SysResult sys_seek(int fd, std::uint64_t offset, int whence);
// The size the system reports for an open file (fstat); 0 for a device.
SysResult sys_reported_size(int fd);
// True for a regular file whose reported size cannot be trusted: it reports 0, or it lives on a
// pseudo file system (/proc, /sys ...) whose sizes are placeholders.
bool size_untrusted(int fd);
// True for a file of a kernel pseudo file system (/proc, /sys, debugfs, tracefs, securityfs,
// cgroup, configfs and the like): its files are the kernel's controls and reports, never data.
bool on_pseudo_file_system(int fd);
// What a name leads to now, against an open descriptor: the same file (device and inode),
// another one, or nothing.
enum class NameLeads { to_open_file, to_another_file, nowhere };
NameLeads where_name_leads(const char* path, int fd);
// True when two descriptors are open on one file.
bool same_file(int first, int second);
// The bytes a file holds, counted by reading it from offset 0 to its end, at most `limit`; the
// file position is left alone.
SysResult sys_count_bytes(int fd, std::uint64_t limit);
SysResult sys_read_times(int fd, FileTimes& times);
SysResult sys_write_times(int fd, const FileTimes& times);
// The permission bits of an open file, read and set through its descriptor, so that they are
// those of the file that was opened whatever its name leads to meanwhile.
SysResult sys_read_mode(int fd, mode_t& mode);
SysResult sys_write_mode(int fd, mode_t mode);

bool path_exists(const char* path);

// The full path of a name: the resolved path when it exists, else the current directory
// joined with the name; "" when the current directory cannot be named.
std::string full_path(std::string_view name);
// The directory that holds the running program, with a trailing '/'.
std::string program_directory();
// The directory of the help file, the translation tables and the character sets, with a
// trailing '/': `../share/vorn/` from the program's directory once installed, else the
// program's directory itself (the build tree keeps them beside the binaries).
std::string data_directory();

}  // namespace vorn
