#include "platform/directories.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/unicode_text.h"

namespace vorn {
namespace {

constexpr std::size_t stack_depth = 4;
constexpr std::size_t drive_letters = 26;

struct DirectoryStack {
  std::array<HeldDirectory, stack_depth> slots;
  std::size_t depth = 0;
};
DirectoryStack directory_stack;

bool quietly_empty(int error) { return error == ENOENT || error == ENOTDIR || error == EACCES; }

// A UTF-8 character is one character of a name; an invalid or cut sequence is one a byte.
std::size_t character_length(std::string_view text) { return std::max<std::size_t>(read_utf8(text).length, 1); }

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

std::uint8_t attributes_of(unsigned mode, std::string_view name) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(mode)) attributes |= attribute::directory;
  else if (!S_ISREG(mode)) attributes |= attribute::system;
  if ((mode & S_IWUSR) == 0) attributes |= attribute::read_only;
  if (name.starts_with('.')) attributes |= attribute::hidden;
  return attributes;
}

// A status call that takes what the system has cached rather than asking a network file
// system's server, and never mounts an automount point: a listing that shows the mount point
// of a server that went away is drawn without waiting for it.
bool cached_status(int directory, const char* name, int flags, struct statx& status) {
  constexpr unsigned wanted = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
  return statx(directory, name, flags | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT, wanted, &status) == 0;
}

// Size, attributes and time from a status call at `directory` (a descriptor or AT_FDCWD); a
// link that leads nowhere is shown as the link itself, with the system attribute.
void take_details(DirectoryEntry& entry, int directory) {
  entry.detailed = true;
  struct statx status {};
  const char* name = entry.name.c_str();
  if (!cached_status(directory, name, 0, status) && !cached_status(directory, name, AT_SYMLINK_NOFOLLOW, status)) {
    entry.attributes = attribute::system;
    return;
  }
  entry.size = S_ISDIR(status.stx_mode) ? 0 : status.stx_size;
  entry.attributes = attributes_of(status.stx_mode, entry.name);
  const DosTime written = dos_time_of(status.stx_mtime.tv_sec);
  entry.date = written.date;
  entry.time = written.time;
}

// The mount table writes blanks and a few other characters of a path as "\ooo".
std::string unescape_mount_field(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const bool octal = field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3';
    if (octal) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

std::string read_mount_table() {
  std::ifstream file("/proc/self/mounts");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

bool matches_dos_mask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  std::size_t n = 0;
  std::size_t m = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_name = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_name = n;
    } else if (m < mask.size() && mask[m] == '?') {
      n += character_length(name.substr(n));
      ++m;
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++n;
      ++m;
    } else if (star != std::string_view::npos) {
      // The star takes one more character: the rest is tried from a character's start.
      m = star + 1;
      star_name += character_length(name.substr(star_name));
      n = star_name;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

DosTime dos_time_of(std::int64_t seconds) {
  const std::time_t moment = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&moment, &local) == nullptr) return {};
  // The MS-DOS form holds the years 1980 to 2107.
  if (local.tm_year < 80) return DosTime{(1 << 5) | 1, 0};
  if (local.tm_year > 207) return DosTime{static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), 0xBF7D};
  return DosTime{
      static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday),
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2))};
}

DirectorySearch::DirectorySearch(const std::string& directory, std::string_view mask) : mask_(mask) {
  directory_ = opendir(directory.empty() ? "." : directory.c_str());
  if (directory_ == nullptr && !quietly_empty(errno)) error_ = errno;
}

DirectorySearch::~DirectorySearch() {
  if (directory_ != nullptr) closedir(directory_);
}

const dirent* DirectorySearch::next_fitting() {
  if (directory_ == nullptr || error_ != 0) return nullptr;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory_);
    if (entry == nullptr) {
      if (errno != 0 && !quietly_empty(errno)) error_ = errno;
      return nullptr;
    }
    if (!is_dot_or_dot_dot(entry->d_name) && matches_dos_mask(entry->d_name, mask_)) return entry;
  }
}

std::optional<DirectoryEntry> DirectorySearch::next() {
  const dirent* found = next_fitting();
  if (found == nullptr) return std::nullopt;
  DirectoryEntry entry;
  entry.name = found->d_name;
  take_details(entry, dirfd(directory_));
  return entry;
}

std::optional<DirectoryEntry> DirectorySearch::next_brief() {
  const dirent* found = next_fitting();
  if (found == nullptr) return std::nullopt;
  DirectoryEntry entry;
  entry.name = found->d_name;
  const unsigned char type = found->d_type;
  if (type == DT_LNK || type == DT_UNKNOWN) {
    take_details(entry, dirfd(directory_));  // only a status call tells where a link leads
    return entry;
  }
  if (type == DT_DIR) entry.attributes = attribute::directory;
  else if (type != DT_REG) entry.attributes = attribute::system;
  if (entry.name.starts_with('.')) entry.attributes |= attribute::hidden;
  entry.detailed = false;
  return entry;
}

std::optional<DirectorySearch::Name> DirectorySearch::next_name() {
  const dirent* found = next_fitting();
  if (found == nullptr) return std::nullopt;
  Name entry{found->d_name, found->d_type == DT_DIR, found->d_type == DT_LNK};
  if (found->d_type == DT_UNKNOWN || found->d_type == DT_LNK) {
    struct stat status {};
    const int fd = dirfd(directory_);
    if (found->d_type == DT_UNKNOWN && fstatat(fd, found->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      entry.link = S_ISLNK(status.st_mode);
      entry.directory = S_ISDIR(status.st_mode);
    }
    if (entry.link) entry.directory = fstatat(fd, found->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
  }
  return entry;
}

namespace {

// The entries of `directory` that fit `mask`, in the byte order of their names (as a shell lists
// a glob) rather than the order the file system keeps them in.
std::vector<DirectorySearch::Name> names_in_order(const std::string& directory, std::string_view mask,
                                                  TreeWalk& walk) {
  std::vector<DirectorySearch::Name> names;
  DirectorySearch search(directory, mask);
  while (auto entry = search.next_name()) names.push_back(std::move(*entry));
  if (walk.error == 0) walk.error = search.error();
  std::ranges::sort(names, {}, &DirectorySearch::Name::name);
  return names;
}

bool walk_level(std::string directory, std::string_view mask, bool recurse, TreeWalk& walk) {
  for (const DirectorySearch::Name& entry : names_in_order(directory, mask, walk)) {
    if (entry.directory) continue;
    if (!walk.found(directory, entry.name, walk.context)) return false;
  }
  if (!recurse) return true;
  const std::size_t length = directory.size();
  for (const DirectorySearch::Name& entry : names_in_order(directory, "*", walk)) {
    if (!entry.directory || entry.link || entry.name.starts_with('.')) continue;
    directory += entry.name;
    directory += '/';
    if (walk.entering) walk.entering(directory, walk.context);
    const bool go_on = walk_level(directory, mask, recurse, walk);
    directory.resize(length);
    if (!go_on) return false;
  }
  return true;
}

}  // namespace

bool walk_tree(std::string directory, std::string_view mask, bool recurse, TreeWalk& walk) {
  try {
    return walk_level(std::move(directory), mask, recurse, walk);
  } catch (const std::bad_alloc&) {
    // A directory level that cannot be held ends the walk; what was found stays found.
    walk.error = ENOMEM;
    return false;
  }
}

void fill_details(DirectoryEntry& entry, const std::string& path) {
  std::string name = path;  // `path` may be the entry's own name
  std::swap(name, entry.name);
  take_details(entry, AT_FDCWD);
  entry.name = std::move(name);
  entry.attributes &= static_cast<std::uint8_t>(~attribute::hidden);
  if (entry.name.starts_with('.')) entry.attributes |= attribute::hidden;
}

std::string working_directory() {
  std::array<char, PATH_MAX> path{};
  if (getcwd(path.data(), path.size()) == nullptr) return {};
  return path.data();
}

int change_directory(const std::string& directory) { return chdir(directory.c_str()) == 0 ? 0 : errno; }

bool push_working_directory() {
  if (directory_stack.depth == stack_depth) return false;
  directory_stack.slots[directory_stack.depth++] = HeldDirectory(".");
  return true;
}

bool pop_working_directory() {
  if (directory_stack.depth == 0) return false;
  HeldDirectory place = std::move(directory_stack.slots[--directory_stack.depth]);
  place.change_to();
  return true;
}

void reset_working_directory_stack() { directory_stack = {}; }

HeldDirectory::HeldDirectory(const char* path) : descriptor_(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

HeldDirectory::~HeldDirectory() {
  if (descriptor_ >= 0) close(descriptor_);
}

HeldDirectory& HeldDirectory::operator=(HeldDirectory&& other) noexcept {
  std::swap(descriptor_, other.descriptor_);
  return *this;
}

bool HeldDirectory::change_to() const { return descriptor_ >= 0 && fchdir(descriptor_) == 0; }

std::vector<Mount> drive_mounts(std::string_view table) {
  const std::string text = table.empty() ? read_mount_table() : std::string(table);
  std::istringstream lines(text);
  std::vector<Mount> mounts;
  std::string line;
  while (mounts.size() < drive_letters && std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, directory, type;
    if (!(fields >> device >> directory >> type)) continue;
    if (!device.starts_with("/dev/") && type != "tmpfs") continue;
    mounts.push_back({unescape_mount_field(device), unescape_mount_field(directory)});
  }
  return mounts;
}

}  // namespace vorn

namespace vorn {

UnlinkCall unlink_call = unlinkat;

// The file's own permissions play no part in removing its name (only the directory's do), so a
// read-only file is removed as it is and a failure leaves it exactly as it was.
int delete_file(const std::string& name) { return unlink_call(AT_FDCWD, name.c_str(), 0) == 0 ? 0 : errno; }

}  // namespace vorn
