// What the information screen tells about the system: the kernel release, the memory
// available, and the block size of the device a file lives on.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {

// The kernel release as uname reports it ("6.1.0-18-amd64"); empty when it cannot be read.
std::string kernel_release();
// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
std::uint64_t available_memory();
// The fundamental block size of the file system holding `path`; 0 when it cannot be read.
std::uint32_t device_block_size(const char* path);

}  // namespace vorn
