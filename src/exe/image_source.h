// Where the executable engines get their bytes and where they report: an abstract file (the
// open file in the viewer, a byte array in tests and benchmarks) and the notices a detection
// gives on the way (messages, and the "busy" notice while relocations are read).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vorn {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `destination` from `offset` as far as the file goes; returns the count read (0 at or
  // past the end), or -1 when reading failed.
  virtual std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) = 0;
};

// Bytes held in memory.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::int64_t read(std::uint64_t offset, std::span<std::uint8_t> destination) override;

 private:
  std::span<const std::uint8_t> bytes_;
};

class DetectionNotices {
 public:
  virtual ~DetectionNotices() = default;
  // A message for the user ("Sections count invalid", ...).
  virtual void message(std::string_view text) = 0;
  // Relocations are being read (true) or done (false).
  virtual void busy(bool reading) = 0;
};

// Notices nobody sees.
class SilentNotices final : public DetectionNotices {
 public:
  void message(std::string_view) override {}
  void busy(bool) override {}
};

}  // namespace vorn
