/*
 * Reads the kernel release through uname, the available memory from /proc/meminfo, and a file
 * system's fragment size through statvfs; each gives empty or 0 on failure.
 */
#include "platform/system_info.h"

#include <fstream>
#include <sstream>
#include <string_view>
#include <sys/statvfs.h>
#include <sys/utsname.h>

namespace vorn {

std::string kernel_release() {
  utsname names{};
  if (uname(&names) != 0) return {};
  return names.release;
}

std::uint64_t available_memory() {
  constexpr std::string_view key = "MemAvailable:";
  std::ifstream meminfo("/proc/meminfo");
  // Lines read "MemAvailable:   123456 kB"; some other lines carry no unit.
  for (std::string line; std::getline(meminfo, line);) {
    if (!line.starts_with(key)) continue;
    std::istringstream fields(line.substr(key.size()));
    std::uint64_t kib = 0;
    // The value is in KiB, so 123456 becomes 126418944 bytes; a line whose number does not parse
    // gives 0.
    return fields >> kib ? kib * 1024 : 0;
  }
  return 0;
}

std::uint32_t device_block_size(const char* path) {
  struct statvfs info {};
  if (statvfs(path, &info) != 0) return 0;
  return static_cast<std::uint32_t>(info.f_frsize);
}

}  // namespace vorn
