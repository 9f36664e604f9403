// Detection of byte arrays for the engine tests, with the messages it gave; the bytes of a
// file and the output of a command (the tools the image models are checked against).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string command_output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> chunk;
  std::size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), got);
  pclose(pipe);
  return output;
}

}  // namespace vorn::testing
