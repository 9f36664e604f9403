// Detection of byte arrays for the engine tests, with the messages it gave; the bytes of a
// file and the output of a command (the tools the image models are checked against).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "built_programs.h"
#include "exe/executable_detection.h"

namespace vorn::testing {

class RecordedNotices final : public DetectionNotices {
 public:
  void message(std::string_view text) override { messages.emplace_back(text); }
  void busy(bool reading) override { busy_calls += reading ? 1 : 0; }
  std::vector<std::string> messages;
  int busy_calls = 0;
};

struct Detected {
  ExecutableImage image;
  std::vector<std::string> messages;
};

inline Detected detect(const std::vector<std::uint8_t>& bytes) {
  MemorySource source(bytes);
  RecordedNotices notices;
  ExecutableImage image = detect_executable(source, notices);
  return {std::move(image), std::move(notices.messages)};
}

// The symbols of `bytes`, read as the viewer reads them on first use after the detection.
inline FileSymbols symbols_of(const std::vector<std::uint8_t>& bytes) {
  MemorySource source(bytes);
  RecordedNotices notices;
  ExecutableImage image = detect_executable(source, notices);
  return image.symbols(source);
}

}  // namespace vorn::testing
