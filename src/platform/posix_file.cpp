/*
 * Wraps the POSIX and Linux file calls in SysResult returns that carry either a value or an errno
 * code, and sorts files by kind. Opening checks the kind by name before the open and by descriptor
 * after it, so only regular files and block devices are handed back. Reads and writes loop over
 * short and interrupted transfers. The other helpers compare inodes, spot pseudo file systems
 * whose sizes cannot be relied on, and find the program's own and data directories.
 */
#include "platform/posix_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace vorn {
namespace {

SysResult result_of(std::int64_t value) {
  // Callers set errno to 0 first, so a negative value with errno still 0 is reported as EIO rather
  // than with a zero error.
  if (value < 0) return SysResult{-1, errno == 0 ? EIO : errno};
  return SysResult{value, 0};
}

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::regular;
  if (S_ISBLK(mode)) return FileKind::block_device;
  if (S_ISDIR(mode)) return FileKind::directory;
  if (S_ISFIFO(mode)) return FileKind::fifo;
  if (S_ISSOCK(mode)) return FileKind::socket;
  if (S_ISCHR(mode)) return FileKind::character_device;
  return FileKind::other;
}

bool is_viewable(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && viewable(kind_of(status.st_mode));
}

}  // namespace

FileKind file_kind(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0 ? kind_of(status.st_mode) : FileKind::missing;
}

bool viewable(FileKind kind) { return kind == FileKind::regular || kind == FileKind::block_device; }

std::string_view kind_name(FileKind kind) {
  switch (kind) {
    case FileKind::directory: return "a directory";
    case FileKind::fifo: return "a FIFO";
    case FileKind::socket: return "a socket";
    case FileKind::character_device: return "a character device";
    case FileKind::other: return "not a file";
    // regular, block_device and missing fall to the default and get an empty name.
    default: return "";
  }
}

SysResult sys_test_write_access(const char* path) {
  errno = 0;
  return result_of(access(path, W_OK));
}

SysResult sys_open_existing(const char* path, bool for_writing) {
  errno = 0;
  struct stat named {};
  if (stat(path, &named) != 0) return result_of(-1);
  if (!viewable(kind_of(named.st_mode))) return SysResult{-1, EINVAL};
  // Should the name be replaced by a FIFO between the check and the open, the open does not
  // block and the check after it refuses it.
  const int flags = (for_writing ? O_RDWR : O_RDONLY) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  // Viewing must not change the access time; O_NOATIME is allowed only to the owner.
  int fd = open(path, flags | O_NOATIME);
  // EPERM from O_NOATIME means the caller does not own the file. The open is retried without the
  // flag, so reading may then update the access time.
  if (fd < 0 && errno == EPERM) fd = open(path, flags);
  if (fd < 0) return result_of(fd);
  if (!is_viewable(fd)) {
    close(fd);
    return SysResult{-1, EINVAL};
  }
  // O_NONBLOCK was needed only for the open itself; clearing it makes later reads on the
  // descriptor block as usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return SysResult{fd, 0};
}

SysResult sys_create(const char* path) {
  errno = 0;
  // With O_EXCL and O_NOFOLLOW, the call fails if the name already exists, a symbolic link
  // included, instead of opening the file or following the link.
  return result_of(open(path, O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_NOCTTY | O_CLOEXEC, 0666));
}

SysResult sys_close(int fd) {
  errno = 0;
  return result_of(close(fd));
}

namespace {

// Repeats `read_some(into, count, done)` until `count` bytes are in, the file ends or a read
// fails; an interrupted read is made again.
template <typename ReadSome>
SysResult read_fully(void* destination, std::size_t count, ReadSome&& read_some) {
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(destination);
  while (done < count) {
    errno = 0;
    // The third argument is the count read so far, which lets a positional reader advance its
    // offset.
    const ssize_t n = read_some(bytes + done, count - done, done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return result_of(n);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return SysResult{static_cast<std::int64_t>(done), 0};
}

}  // namespace

SysResult sys_read(int fd, void* destination, std::size_t count) {
  return read_fully(destination, count, [fd](char* into, std::size_t left, std::size_t) { return read(fd, into, left); });
}

SysResult sys_read_at(int fd, void* destination, std::size_t count, std::uint64_t offset) {
  // Offsets beyond INT64_MAX do not fit an off_t, so they are refused with EINVAL before any read.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return SysResult{-1, EINVAL};
  return read_fully(destination, count, [fd, offset](char* into, std::size_t left, std::size_t done) {
    return pread(fd, into, left, static_cast<off_t>(offset + done));
  });
}

SysResult sys_write(int fd, const void* source, std::size_t count) {
  std::size_t done = 0;
  const auto* bytes = static_cast<const char*>(source);
  while (done < count) {
    errno = 0;
    const ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 would loop forever, so it becomes a failure. errno was set to 0
    // before the write, so result_of reports EIO unless the call set another code.
    if (n <= 0) return result_of(n < 0 ? n : -1);
    done += static_cast<std::size_t>(n);
  }
  return SysResult{static_cast<std::int64_t>(done), 0};
}

SysResult sys_seek(int fd, std::uint64_t offset, int whence) {
  errno = 0;
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return SysResult{-1, EINVAL};
  return result_of(lseek(fd, static_cast<off_t>(offset), whence));
}

SysResult sys_reported_size(int fd) {
  struct stat status {};
  errno = 0;
  const int rc = fstat(fd, &status);
  return rc == 0 ? SysResult{status.st_size, 0} : result_of(rc);
}

bool on_pseudo_file_system(int fd) {
  // configfs has its number in statfs(2), not in <linux/magic.h>.
  constexpr unsigned long configfs_magic = 0x62656570;
  constexpr std::array<unsigned long, 16> pseudo_systems = {
      PROC_SUPER_MAGIC, SYSFS_MAGIC,       DEBUGFS_MAGIC, TRACEFS_MAGIC,  SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC,
      CGROUP2_SUPER_MAGIC, configfs_magic, EFIVARFS_MAGIC, PSTOREFS_MAGIC, BPF_FS_MAGIC,     BINFMTFS_MAGIC,
      SELINUX_MAGIC,     SMACK_MAGIC,       AAFS_MAGIC,    NSFS_MAGIC};
  struct statfs system {};
  // Only f_type is compared, so a file on any listed system counts as pseudo whatever its size.
  return fstatfs(fd, &system) == 0 &&
         std::ranges::find(pseudo_systems, static_cast<unsigned long>(system.f_type)) != pseudo_systems.end();
}

bool size_untrusted(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  // A regular file that reports size 0, or one on a listed pseudo file system, is treated as
  // having an unreliable size. A non-regular file or a failed fstat gives false.
  return status.st_size == 0 || on_pseudo_file_system(fd);
}

NameLeads where_name_leads(const char* path, int fd) {
  struct stat named {};
  struct stat open {};
  // A name that no longer resolves gives nowhere. Otherwise device and inode decide, and a failed
  // fstat of fd counts as another file.
  if (stat(path, &named) != 0) return NameLeads::nowhere;
  const bool same = fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
  return same ? NameLeads::to_open_file : NameLeads::to_another_file;
}

bool same_file(int first, int second) {
  struct stat one {};
  struct stat other {};
  return fstat(first, &one) == 0 && fstat(second, &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

SysResult sys_count_bytes(int fd, std::uint64_t limit) {
  // Reads from offset 0 with pread, so the descriptor's own position is not moved. Reads go 64 KiB
  // at a time, and the total is clamped to limit because the last read may go past it.
  static std::array<char, 65'536> scratch;
  std::uint64_t counted = 0;
  while (counted < limit) {
    errno = 0;
    const ssize_t n = pread(fd, scratch.data(), scratch.size(), static_cast<off_t>(counted));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;  // nothing more to read now
    if (n < 0) return result_of(n);
    if (n == 0) break;
    counted += static_cast<std::uint64_t>(n);
  }
  return SysResult{static_cast<std::int64_t>(std::min(counted, limit)), 0};
}

SysResult sys_read_times(int fd, FileTimes& times) {
  struct stat status {};
  errno = 0;
  const int rc = fstat(fd, &status);
  times.access = status.st_atim;
  times.modification = status.st_mtim;
  return result_of(rc);
}

SysResult sys_write_times(int fd, const FileTimes& times) {
  const struct timespec both[2] = {times.access, times.modification};
  errno = 0;
  return result_of(futimens(fd, both));
}

SysResult sys_read_mode(int fd, mode_t& mode) {
  struct stat status {};
  errno = 0;
  const int rc = fstat(fd, &status);
  // Keeps only the permission, setuid, setgid and sticky bits, so the mode can be passed straight
  // back to fchmod.
  mode = status.st_mode & 07777;
  return result_of(rc);
}

SysResult sys_write_mode(int fd, mode_t mode) {
  errno = 0;
  return result_of(fchmod(fd, mode));
}

bool path_exists(const char* path) {
  struct stat status {};
  return stat(path, &status) == 0;
}

std::string full_path(std::string_view name) {
  const std::string given(name);
  char resolved[PATH_MAX];
  // An existing name is resolved with links and dots removed. A missing name is only made
  // absolute: an absolute one is returned unchanged, and a relative one is joined to the working
  // directory, or the result is empty if that cannot be read.
  if (realpath(given.c_str(), resolved) != nullptr) return resolved;
  if (!given.empty() && given.front() == '/') return given;
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return {};
  std::string joined(directory);
  if (joined.back() != '/') joined += '/';
  return joined + given;
}

std::string program_directory() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string directory(path, static_cast<std::size_t>(n));
  // Keeps everything up to and including the last '/', so /usr/bin/vorn gives /usr/bin/.
  return directory.substr(0, directory.rfind('/') + 1);
}

std::string data_directory() {
  const std::string beside = program_directory();
  // The parent of the program's directory, named without "..": ".../bin/" gives ".../".
  const std::size_t parent_end = beside.rfind('/', beside.size() >= 2 ? beside.size() - 2 : 0);
  if (parent_end == std::string::npos) return beside;
  // A share/vorn/ directory under the program directory's parent wins, so /usr/bin/ leads to
  // /usr/share/vorn/. Otherwise, or when there is no parent, as with ./, the program's own
  // directory is used.
  const std::string installed = beside.substr(0, parent_end + 1) + "share/vorn/";
  struct stat info {};
  if (stat(installed.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return installed;
  return beside;
}

}  // namespace vorn
