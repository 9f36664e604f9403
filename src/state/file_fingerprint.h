// What recognises a file by its content rather than its path: the size and a SHA-256 of the
// first and last MiB (of the whole file below 2 MiB), so a copy or a moved file is the same
// file and a rebuilt one of other content is not. A sparse file of any size costs two MiB read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "state/sha256.h"

namespace vorn {

struct FileFingerprint {
  std::uint64_t size = 0;
  Sha256Digest digest{};
  bool operator==(const FileFingerprint&) const = default;
};

inline constexpr std::uint64_t fingerprint_part = 1 << 20;

// The fingerprint of the open regular file `descriptor` of `size` bytes; none for another kind
// of file or when a read fails.
std::optional<FileFingerprint> fingerprint_of(int descriptor, std::uint64_t size);
// The fingerprint of the file at `path`; none, with the reason in `problem`, when it cannot be
// opened or read or is not a regular file.
std::optional<FileFingerprint> fingerprint_of_file(const std::string& path, std::string& problem);

}  // namespace vorn
