#include "platform/chunk_lending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/mapped_window.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::TempDir;

// An open descriptor, closed at the end of the test.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : fd_(open(path.c_str(), O_RDWR)) {}
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::vector<std::uint8_t> patterned_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
  return bytes;
}

ChunkRead pread_of(int fd, std::size_t* reads) {
  return [fd, reads](std::uint64_t offset, std::span<std::uint8_t> out) -> std::int64_t {
    ++*reads;
    return pread(fd, out.data(), out.size(), static_cast<off_t>(offset));
  };
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::uint64_t offset, std::size_t count) {
  const auto begin = bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, bytes.size()));
  const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset + count, bytes.size()));
  return {begin, end};
}

// Stretches of every kind a mapped window meets: at the start, across window edges, going up
// and coming down, at the file's end, partly and wholly past it.
TEST(MappedWindow, GivesTheFilesBytesAndNothingPastItsEnd) {
  const TempDir dir;
  const std::size_t size = 2 * mapped_window_size + 5000;
  const std::vector<std::uint8_t> bytes = patterned_bytes(size);
  const OpenFile file(dir.write("data", bytes));
  MappedWindow window(file.fd());
  ASSERT_TRUE(window.mappable());
  struct Case {
    std::uint64_t offset;
    std::size_t count;
    bool given;
  };
  const std::size_t chunk = 262'144;
  for (const Case& c : std::initializer_list<Case>{{0, chunk, true},
                                                   {mapped_window_size - 100, chunk, true},
                                                   {size - chunk, chunk, true},
                                                   {size - 1, 1, true},
                                                   {mapped_window_size + 17, chunk, true},
                                                   {3, chunk, true},
                                                   {size - 10, 11, false},
                                                   {size + 4096, 1, false},
                                                   {0, 0, false}}) {
    std::vector<std::uint8_t> seen;
    const bool given = window.look_at(c.offset, c.count, [&seen](std::span<const std::uint8_t> lent) {
      seen.assign(lent.begin(), lent.end());
    });
    EXPECT_EQ(given, c.given) << c.offset << "+" << c.count;
    if (given) {
      EXPECT_EQ(seen, slice(bytes, c.offset, c.count)) << c.offset << "+" << c.count;
    }
  }
}

TEST(MappedWindow, MapsOnlyRegularFiles) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(MappedWindow(ends[0]).mappable());
  EXPECT_FALSE(MappedWindow(-1).mappable());
  close(ends[0]);
  close(ends[1]);
}

// Another process shortens the file while the look runs over the mapped bytes: touching the
// pages the file no longer holds raises a bus error, which must end the look, not the program.
TEST(MappedWindow, AFileShortenedUnderTheLookEndsItWithoutACrash) {
  const TempDir dir;
  const std::size_t size = 64 * 4096;
  const OpenFile file(dir.write("data", patterned_bytes(size)));
  MappedWindow window(file.fd());
  std::size_t sum = 0;
  bool finished = false;
  const bool given = window.look_at(0, size, [&](std::span<const std::uint8_t> lent) {
    ASSERT_EQ(ftruncate(file.fd(), 4096), 0);
    for (const std::uint8_t byte : lent) sum += byte;
    finished = true;
  });
  EXPECT_FALSE(given);
  EXPECT_FALSE(finished);
  // The window is given up; what the file still holds maps again.
  EXPECT_TRUE(window.look_at(0, 4096, [](std::span<const std::uint8_t>) {}));
  EXPECT_FALSE(window.look_at(0, 8192, [](std::span<const std::uint8_t>) {}));
}

// Lending a file chunk by chunk over many runs, up and then down, takes both ways (mapping and
// reading) and gives the file's bytes each time, each once.
TEST(ChunkLending, LendsTheFilesBytesEitherWay) {
  const TempDir dir;
  const std::size_t chunk = 4096;
  const std::size_t size = 100 * chunk + 123;
  const std::vector<std::uint8_t> bytes = patterned_bytes(size);
  const OpenFile file(dir.write("data", bytes));
  std::size_t reads = 0;
  ChunkLending lending(file.fd(), pread_of(file.fd(), &reads), chunk);
  std::vector<std::uint8_t> seen;
  const ByteLook look = [&seen](std::span<const std::uint8_t> lent) { seen.assign(lent.begin(), lent.end()); };
  std::uint64_t lent = 0;
  std::size_t lends = 0;
  for (std::uint64_t offset = 0; offset < size; offset += chunk, ++lends) {
    const std::int64_t got = lending.lend(offset, chunk, look);
    ASSERT_EQ(got, static_cast<std::int64_t>(std::min<std::uint64_t>(chunk, size - offset))) << offset;
    EXPECT_EQ(seen, slice(bytes, offset, chunk)) << offset;
    lent += static_cast<std::uint64_t>(got);
  }
  for (std::uint64_t end = size; end > 0; end -= std::min<std::uint64_t>(end, chunk), ++lends) {
    const std::uint64_t offset = end - std::min<std::uint64_t>(end, chunk);
    ASSERT_EQ(lending.lend(offset, end - offset, look), static_cast<std::int64_t>(end - offset)) << offset;
    EXPECT_EQ(seen, slice(bytes, offset, end - offset)) << offset;
    lent += end - offset;
  }
  EXPECT_EQ(lending.bytes_lent(), lent);
  // The first run of 32 chunks is mapped, the next read; later ones the cheaper way.
  EXPECT_GE(reads, 32U);
  EXPECT_LE(reads + 32, lends);
}

TEST(ChunkLending, AFileThatShrankGivesShortChunksAndReadErrorsPassOn) {
  const TempDir dir;
  const std::size_t chunk = 4096;
  const std::vector<std::uint8_t> bytes = patterned_bytes(10 * chunk);
  const OpenFile file(dir.write("data", bytes));
  std::size_t reads = 0;
  ChunkLending lending(file.fd(), pread_of(file.fd(), &reads), chunk);
  std::vector<std::uint8_t> seen;
  const ByteLook look = [&seen](std::span<const std::uint8_t> lent) { seen.assign(lent.begin(), lent.end()); };
  ASSERT_EQ(ftruncate(file.fd(), 2 * chunk + 10), 0);
  EXPECT_EQ(lending.lend(2 * chunk, chunk, look), 10);
  EXPECT_EQ(seen, slice(bytes, 2 * chunk, 10));
  EXPECT_EQ(lending.lend(5 * chunk, chunk, look), 0);

  seen.clear();
  ChunkLending failing(file.fd(), [](std::uint64_t, std::span<std::uint8_t>) -> std::int64_t { return -1; }, chunk);
  EXPECT_EQ(failing.lend(5 * chunk, chunk, look), -1);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace vorn
