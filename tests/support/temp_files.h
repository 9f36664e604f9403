// Temporary files and folders for tests, removed when the test ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::testing {

class TempDir {
 public:
  TempDir();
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

std::string read_whole_file(const std::string& path);
// Bytes 0, 1, 2 ... 255, 0, 1 ... of the given length: each offset's byte is offset mod 256.
std::vector<std::uint8_t> counting_bytes(std::size_t length);

}  // namespace vorn::testing
