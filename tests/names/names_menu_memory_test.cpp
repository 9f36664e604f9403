// The names menu when memory runs out while its lists are built. Allocations of this test
// program go through the replacements below, which refuse large blocks while a test asks so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "acting_backend.h"
#include "headless_run.h"
#include "names/name_store.h"
#include "shell/run_program.h"
#include "temp_files.h"

namespace {

// Blocks of this size and more are refused while set; 0: nothing is refused.
std::size_t refused_from = 0;

void* allocate(std::size_t size) {
  if (refused_from != 0 && size >= refused_from) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return refused_from != 0 && size >= refused_from ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace vorn {
namespace {

class RefusedAllocations {
 public:
  RefusedAllocations() = default;
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;
  ~RefusedAllocations() { refused_from = 0; }
  void refuse_from(std::size_t size) { refused_from = size; }
};

std::string screen_of(const testing::ActingBackend& backend) {
  std::string text;
  for (const std::string& row : backend.text_rows()) text += row + "\n";
  return text;
}

// 20,000 names make the menu's lists far larger than anything else the program then asks for.
TEST(NamesMenuMemory, RunningOutWhileTheListIsBuiltSaysSoAndKeepsTheView) {
  const testing::TempDir dir;
  const std::string path = dir.write("data.bin", std::string(0x100, 'x'));
  RefusedAllocations refused;
  for (const char* keys : {"Enter F12", "Enter F12 Esc"}) {
    SCOPED_TRACE(keys);
    testing::ActingBackend backend({80, 25});
    testing::queue_keys(backend, keys);
    backend.act_when_left(backend.queued_events() - 1, [&refused] {
      for (int i = 0; i < 20000; ++i) names.add(NameScope::global, 0x1000 + i, "n" + std::to_string(i), NameKind::name);
      refused.refuse_from(64 * 1024);
    });
    std::vector<std::string> words = {"vorn", path};
    std::vector<char*> argv = {words[0].data(), words[1].data(), nullptr};
    const RunResult result = run_program(2, argv.data(), backend);
    refused.refuse_from(0);
    EXPECT_FALSE(result.ended) << result.message;
    const std::string screen = screen_of(backend);
    const bool first = std::string(keys) == "Enter F12";
    EXPECT_EQ(screen.find("Names: not enough memory") != std::string::npos, first) << screen;
    EXPECT_EQ(screen.find("Names error") != std::string::npos, !first) << screen;
    EXPECT_EQ(screen.find("+;"), std::string::npos) << "the menu does not open\n" << screen;
  }
}

}  // namespace
}  // namespace vorn
