/*
 * Provides temporary folders and files for tests: TempDir makes a unique folder with mkdtemp and
 * deletes it with everything in it when destroyed. LargeSparseFile and DeepFolder each build on a
 * folder. LargeSparseFile holds its own TempDir, while DeepFolder only works inside a parent
 * folder the caller already owns. Files are made empty and then grown with truncate, so their size
 * costs no disk space.
 */
#include "temp_files.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::testing {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
  // mkdtemp replaces the XXXXXX in the buffer itself, which is why pattern then holds the real
  // path.
  std::string pattern = (parent / "vorn-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner permissions are added back first, so a folder a test made unreadable or unwritable can
  // still be removed; errors are ignored because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
  const auto file = path_ / name;
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file.string();
}

std::string TempDir::write(std::string_view name, const std::vector<std::uint8_t>& bytes) const {
  return write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Truncating an empty file up to `size` makes a file of zeros without writing them; a failure
// throws.
std::string TempDir::sparse(std::string_view name, std::uint64_t size) const {
  const std::string file = write(name, std::string_view{});
  if (truncate(file.c_str(), static_cast<off_t>(size)) != 0) throw std::runtime_error("truncate failed");
  return file;
}

LargeSparseFile::LargeSparseFile(std::uint64_t size) {
  // The temporary folder is tried first, then /dev/shm; a parent that is not a folder is skipped.
  for (const std::filesystem::path& parent : {std::filesystem::temp_directory_path(), std::filesystem::path("/dev/shm")}) {
    std::error_code error;
    if (!std::filesystem::is_directory(parent, error)) continue;
    dir_.emplace(parent);
    const std::string file = dir_->write("large", std::string_view{});
    // A size beyond off_t cannot be passed to truncate, so that parent counts as failed.
    if (size <= std::numeric_limits<off_t>::max() && truncate(file.c_str(), static_cast<off_t>(size)) == 0) {
      path_ = file;
      return;
    }
    // Resetting removes the folder made under a parent that could not hold the size; if both
    // parents fail, path_ stays empty.
    dir_.reset();
  }
}

void LargeSparseFile::write_at(std::uint64_t offset, std::string_view bytes) const {
  // The input flag keeps the existing contents, where an output-only stream would cut the file to
  // zero length.
  std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("writing into the sparse file failed");
}

DeepFolder::DeepFolder(const std::filesystem::path& parent)
    : deepest_(open(parent.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC)) {
  const std::string name(200, 'd');
  // Each level opens the next folder and then closes the one above it, so only the deepest stays
  // held. If any level fails to open, deepest_ becomes -1, and the calls that follow fail on it
  // too, so the check after the loop catches the failure.
  for (int level = 0; level < 24; ++level) {  // 24 times 201 bytes: past PATH_MAX
    mkdirat(deepest_, name.c_str(), 0700);
    const int next = openat(deepest_, name.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    close(deepest_);
    deepest_ = next;
  }
  if (deepest_ < 0) throw std::runtime_error("the deep folder could not be made");
}

DeepFolder::~DeepFolder() { close(deepest_); }

void DeepFolder::make_file(const char* name) const {
  close(openat(deepest_, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
}

void DeepFolder::make_folder(const char* name) const { mkdirat(deepest_, name, 0700); }

bool DeepFolder::holds(const char* name) const { return faccessat(deepest_, name, F_OK, 0) == 0; }

bool DeepFolder::is_working_directory() const {
  struct stat here {};
  struct stat deepest {};
  // No path reaches the deepest folder, so it is identified by device and inode instead.
  return stat(".", &here) == 0 && fstat(deepest_, &deepest) == 0 && here.st_dev == deepest.st_dev &&
         here.st_ino == deepest.st_ino;
}

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::uint8_t> counting_bytes(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  // The cast keeps only the low byte, so offset 257 holds 1.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

}  // namespace vorn::testing
