// Temporary files and folders for tests, removed when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::testing {

class TempDir {
 public:
  TempDir();
  // A folder made under `parent` instead of the system's temporary folder.
  explicit TempDir(const std::filesystem::path& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `bytes` to a file of this folder and returns its full path.
  std::string write(std::string_view name, std::string_view bytes) const;
  std::string write(std::string_view name, const std::vector<std::uint8_t>& bytes) const;
  // A file of `size` bytes that takes no disk space (all zero unless written later).
  std::string sparse(std::string_view name, std::uint64_t size) const;

 private:
  std::filesystem::path path_;
};

// A sparse file larger than some file systems take (ext4 stops at 16 TiB): made in the system's
// temporary folder when its file system holds the size, else on the tmpfs of /dev/shm. path() is
// empty when neither can; the test then skips.
class LargeSparseFile {
 public:
  explicit LargeSparseFile(std::uint64_t size);
  const std::string& path() const { return path_; }
  // Writes `bytes` at `offset` into the file.
  void write_at(std::uint64_t offset, std::string_view bytes) const;

 private:
  std::optional<TempDir> dir_;
  std::string path_;
};

// A chain of folders under `parent` deeper than a path can name, made with mkdirat and openat
// (no path reaches its bottom); the deepest is held open. The TempDir it is made in removes it.
class DeepFolder {
 public:
  explicit DeepFolder(const std::filesystem::path& parent);
  ~DeepFolder();
  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  int descriptor() const { return deepest_; }
  void make_file(const char* name) const;
  void make_folder(const char* name) const;
  bool holds(const char* name) const;
  // Whether the working directory is the deepest folder.
  bool is_working_directory() const;

 private:
  int deepest_;
};

std::string read_whole_file(const std::string& path);
// Bytes 0, 1, 2 ... 255, 0, 1 ... of the given length: each offset's byte is offset mod 256.
std::vector<std::uint8_t> counting_bytes(std::size_t length);

}  // namespace vorn::testing
