// Programs built by the tests with the system's compilers, and the output of the tools that
// read them (readelf, nm, objdump), so that the image models are checked against tables
// computed another way. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_files.h"

namespace vorn::testing {

// What a shell command writes to its standard output.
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

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compiles `source` (its file name tells the language) with `compiler` and `flags` into
// `dir`/`name`; the test fails on any complaint. Returns the program's path.
inline std::string build_program(const TempDir& dir, const std::string& name, const std::string& source_name,
                                 std::string_view source, const std::string& compiler, const std::string& flags) {
  const std::string source_path = dir.write(source_name, std::string(source));
  const std::string output = (dir.path() / name).string();
  const std::string command = compiler + " -O1 " + flags + " -o " + output + " " + source_path + " 2>&1";
  const std::string complaint = command_output(command);
  EXPECT_TRUE(complaint.empty()) << command << ": " << complaint;
  return output;
}

}  // namespace vorn::testing
