// Directories and mounts: reading a directory with a DOS-style mask, walking a tree for a
// mask, the working directory and its small stack, and the mounted file systems that stand in
// for drives. Names keep their native bytes; nothing here draws or reads keys.
#pragma once

#include <cstdint>
#include <dirent.h>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {

namespace attribute {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;  // the name starts with "."
inline constexpr std::uint8_t system = 0x04;  // neither a regular file nor a directory
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;  // never set here
}  // namespace attribute

struct DirectoryEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint8_t attributes = 0;
  std::uint16_t date = 0;  // last write, MS-DOS date in local time
  std::uint16_t time = 0;  // last write, MS-DOS time in local time
  bool detailed = true;    // false: size, read-only and time are still to be read (fill_details)
};

// Whether `name` fits a DOS-style mask: "*" any run, "?" any one character (a UTF-8 character
// whole, an invalid byte alone), "*.*" every name; letter case counts, as it does in file names
// here.
bool matches_dos_mask(std::string_view name, std::string_view mask);

// MS-DOS date and time (local time) of a time in seconds since 1970 UTC.
struct DosTime {
  std::uint16_t date = 0;
  std::uint16_t time = 0;
};
DosTime dos_time_of(std::int64_t seconds);

// One pass over a directory for the names that fit a mask ("." and ".." are never given).
// A directory that is missing, not a directory or not readable simply has no entries; any
// other failure is kept in `error` (an errno value) and ends the pass.
class DirectorySearch {
 public:
  DirectorySearch(const std::string& directory, std::string_view mask);
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // The next entry with its size, attributes and time (the target's, for a symbolic link
  // that leads somewhere).
  std::optional<DirectoryEntry> next();
  // The next entry with what the directory itself tells (directory, hidden, system): size,
  // read-only and time are read later by fill_details, so a long listing costs one status
  // call for each entry shown rather than for each entry read.
  std::optional<DirectoryEntry> next_brief();
  // The next name only, with what the tree walk needs to know of it, without a status call
  // where the directory tells the type.
  struct Name {
    std::string name;
    bool directory = false;  // a directory or a link to one
    bool link = false;
  };
  std::optional<Name> next_name();
  int error() const { return error_; }

 private:
  const dirent* next_fitting();
  DIR* directory_ = nullptr;
  std::string mask_;
  int error_ = 0;
};

// Walks `directory` (ending in "/") for the files that fit `mask`: first those of the
// directory itself, then, when `recurse` is set, those of each subdirectory in turn (depth
// first, skipping names that start with "." and symbolic links, so a link loop is never
// followed); the files and subdirectories of a directory come in the byte order of their names
// and a directory is read whole before the walk goes on, so a level holds no descriptor.
// `found(directory, name)` returns false to stop; `entering(directory)` is told of each
// subdirectory before it is read. Returns false when `found` stopped the walk; the
// first unexpected failure's errno is left in `error`.
struct TreeWalk {
  bool (*found)(const std::string& directory, std::string_view name, void* context) = nullptr;
  void (*entering)(const std::string& directory, void* context) = nullptr;
  void* context = nullptr;
  int error = 0;
};
bool walk_tree(std::string directory, std::string_view mask, bool recurse, TreeWalk& walk);

// Reads size, attributes and time of the entry at `path` (relative to the working directory).
void fill_details(DirectoryEntry& entry, const std::string& path);

// The working directory, or an empty text when it cannot be read.
std::string working_directory();
// Changes the working directory; returns 0 or the errno of the failure.
int change_directory(const std::string& directory);

// A place in the directory tree held by a descriptor, so going back to it is an fchdir: no
// path is looked up again, so it works at any depth, nothing waits on a mount met on the way,
// and a rename of any directory above it changes nothing.
class HeldDirectory {
 public:
  HeldDirectory() = default;
  explicit HeldDirectory(const char* path);
  ~HeldDirectory();
  HeldDirectory(HeldDirectory&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  HeldDirectory& operator=(HeldDirectory&& other) noexcept;
  // Makes it the working directory again; false when it could not be held or entered.
  bool change_to() const;

 private:
  int descriptor_ = -1;
};

// The working-directory stack of 4 places: false when it is full (push) or empty (pop). A place
// is held open, so popping goes back to it without looking a path up again.
bool push_working_directory();
bool pop_working_directory();
void reset_working_directory_stack();

// A mounted file system that stands for a drive: a real device or a tmpfs, in mount order.
struct Mount {
  std::string device;
  std::string directory;
};
// At most 26 mounts (the letters A to Z), from the mount table `table` (the text of
// /proc/self/mounts when empty).
std::vector<Mount> drive_mounts(std::string_view table = {});

}  // namespace vorn

namespace vorn {

// The system call that removes a name from a directory (unlinkat); tests put one in its place
// that fails.
using UnlinkCall = int (*)(int directory, const char* name, int flags);
extern UnlinkCall unlink_call;

// Removes the file `name` of the working directory (a name, not a path, so any depth works);
// returns 0 or the errno of the failure.
int delete_file(const std::string& name);

}  // namespace vorn
