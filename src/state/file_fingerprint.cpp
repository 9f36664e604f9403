/*
 * Computes a file's content fingerprint from its size and a SHA-256 over at most two stretches:
 * the whole file when it is under two parts, otherwise its first and its last part. fingerprint_of
 * works on a descriptor that is already open and uses the size it is given. fingerprint_of_file
 * opens the path itself, takes the size from fstat, and turns any failure into a text for the
 * caller.
 */
#include "state/file_fingerprint.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorn {
namespace {

// Adds `length` bytes from `offset` to the hash; false when the file gives fewer.
bool hash_stretch(int descriptor, std::uint64_t offset, std::uint64_t length, Sha256& hash) {
  // The buffer holds the whole stretch at once: at most one part for a large file, or the whole
  // file when it is small.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pread leaves the descriptor's file position where it was, and a short read is continued from
    // the byte where it stopped.
    const ssize_t got = ::pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended before `length` bytes, because it shrank or the size given was
    // wrong; the partial bytes are then never added to the hash.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  hash.add(bytes);
  return true;
}

}  // namespace

std::optional<FileFingerprint> fingerprint_of(int descriptor, std::uint64_t size) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  Sha256 hash;
  // Example: 3 MiB hashes bytes 0–1 MiB, then 2–3 MiB; 1.5 MiB is under two parts and is hashed
  // whole; exactly 2 MiB gives two stretches that meet without overlap. An empty file hashes
  // nothing and still gets a fingerprint.
  const bool read = size < 2 * fingerprint_part
                        ? hash_stretch(descriptor, 0, size, hash)
                        : hash_stretch(descriptor, 0, fingerprint_part, hash) &&
                              hash_stretch(descriptor, size - fingerprint_part, fingerprint_part, hash);
  if (!read) return std::nullopt;
  return FileFingerprint{size, hash.finish()};
}

namespace {

// A descriptor opened for reading, closed when it goes.
class ReadOnlyDescriptor {
 public:
  explicit ReadOnlyDescriptor(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~ReadOnlyDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  ReadOnlyDescriptor(const ReadOnlyDescriptor&) = delete;
  ReadOnlyDescriptor& operator=(const ReadOnlyDescriptor&) = delete;
  int get() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

std::optional<FileFingerprint> fingerprint_of_file(const std::string& path, std::string& problem) {
  const ReadOnlyDescriptor opened(path);
  struct stat status {};
  if (opened.get() < 0 || ::fstat(opened.get(), &status) != 0) {
    // errno is read right after the failing open or fstat, while the descriptor is still held.
    problem = std::strerror(errno);
    return std::nullopt;
  }
  std::optional<FileFingerprint> key = fingerprint_of(opened.get(), static_cast<std::uint64_t>(status.st_size));
  // Open and fstat have both succeeded here, so this failure comes from fingerprint_of: either the
  // file is not regular or a read failed.
  if (!key) problem = "not a regular file that can be read";
  return key;
}

}  // namespace vorn
