#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "state/file_fingerprint.h"
#include "state/sha256.h"
#include "temp_files.h"

namespace vorn {
namespace {

std::string hex(const Sha256Digest& digest) {
  std::string text;
  for (const std::uint8_t byte : digest) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
  return text;
}

Sha256Digest sha256_of(std::string_view bytes, Sha256Blocks blocks = fastest_sha256_blocks()) {
  Sha256 hash(blocks);
  hash.add({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return hash.finish();
}

// The ways of hashing blocks this machine can run: the portable one, and the SHA instructions
// when the processor has them.
std::vector<Sha256Blocks> block_ways() {
  std::vector<Sha256Blocks> ways = {sha256_blocks_portable};
  if (const Sha256Blocks instructions = sha256_blocks_with_sha_instructions()) ways.push_back(instructions);
  return ways;
}

// The published test vectors, and a text fed across block boundaries in odd pieces, by each
// way of hashing blocks.
TEST(Sha256, GivesTheKnownDigests) {
  for (const Sha256Blocks blocks : block_ways()) {
    SCOPED_TRACE(blocks == sha256_blocks_portable ? "portable" : "SHA instructions");
    EXPECT_EQ(hex(sha256_of("", blocks)), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256_of("abc", blocks)), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hex(sha256_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", blocks)),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(sha256_of("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
                            blocks)),
              "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
    const std::string million(1000000, 'a');
    Sha256 pieces(blocks);
    for (std::size_t at = 0; at < million.size(); at += 777) {
      const std::string_view piece = std::string_view(million).substr(at, 777);
      pieces.add({reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()});
    }
    EXPECT_EQ(hex(pieces.finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  }
}

// Random bytes of every length around the block and padding edges, and of many blocks, give the
// same digest each way, whole or fed in pieces of every size.
TEST(Sha256, EveryWayGivesThePortableDigest) {
  std::string bytes(5000, '\0');
  std::uint32_t seed = 12345;
  for (char& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<char>(seed >> 23);
  }
  const std::string_view all = bytes;
  for (const Sha256Blocks blocks : block_ways()) {
    for (std::size_t length = 0; length < 200; ++length) {
      ASSERT_EQ(sha256_of(all.substr(0, length), blocks), sha256_of(all.substr(0, length), sha256_blocks_portable))
          << length;
    }
    for (std::size_t piece = 1; piece < 130; piece += 7) {
      Sha256 pieces(blocks);
      for (std::size_t at = 0; at < all.size(); at += piece) {
        const std::string_view part = all.substr(at, piece);
        pieces.add({reinterpret_cast<const std::uint8_t*>(part.data()), part.size()});
      }
      EXPECT_EQ(pieces.finish(), sha256_of(all, sha256_blocks_portable)) << piece;
    }
  }
}

// The SHA instructions are found at run time where the system says the processor has them.
TEST(Sha256, UsesTheShaInstructionsWhereTheProcessorHasThem) {
  std::ifstream cpu_info("/proc/cpuinfo");
  const std::string flags((std::istreambuf_iterator<char>(cpu_info)), std::istreambuf_iterator<char>());
  if (flags.find(" sha_ni") == std::string::npos) GTEST_SKIP() << "no SHA instructions here";
  ASSERT_NE(sha256_blocks_with_sha_instructions(), nullptr);
  EXPECT_EQ(fastest_sha256_blocks(), sha256_blocks_with_sha_instructions());
}

std::optional<FileFingerprint> fingerprint_file(const std::string& path, std::uint64_t size) {
  const int descriptor = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(descriptor, 0);
  const std::optional<FileFingerprint> fingerprint = fingerprint_of(descriptor, size);
  ::close(descriptor);
  return fingerprint;
}

// Below 2 MiB the whole file counts; from 2 MiB on only the first and last MiB, so a change in
// the middle of a large file keeps its fingerprint and a change near either end does not.
TEST(FileFingerprint, HashesTheWholeSmallFileAndTheEndsOfALargeOne) {
  const testing::TempDir dir;
  const std::string small(2 * fingerprint_part - 1, 'x');
  const std::optional<FileFingerprint> whole = fingerprint_file(dir.write("small", small), small.size());
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size, small.size());
  EXPECT_EQ(whole->digest, sha256_of(small));

  std::string large(3 * fingerprint_part, 'y');
  large[0] = 'a';
  large[large.size() - 1] = 'z';
  const auto ends = fingerprint_file(dir.write("large", large), large.size());
  ASSERT_TRUE(ends);
  EXPECT_EQ(ends->digest, sha256_of(large.substr(0, fingerprint_part) + large.substr(2 * fingerprint_part)));

  struct Case {
    const char* what;
    std::size_t changed_at;
    bool same;
  };
  for (const Case& c : {Case{"middle", 3 * fingerprint_part / 2, true}, Case{"first MiB", fingerprint_part - 1, false},
                        Case{"last MiB", 2 * fingerprint_part, false}}) {
    SCOPED_TRACE(c.what);
    std::string changed = large;
    changed[c.changed_at] = '!';
    EXPECT_EQ(fingerprint_file(dir.write("changed", changed), changed.size()) == ends, c.same);
  }
}

TEST(FileFingerprint, ReadsOnlyTheEndsOfASparse16TiBFile) {
  constexpr std::uint64_t size = std::uint64_t{16} << 40;
  const testing::LargeSparseFile file(size);
  if (file.path().empty()) GTEST_SKIP() << "no file system here holds a 16 TiB file";
  file.write_at(0, "head");
  file.write_at(size - 4, "tail");
  std::string ends(2 * fingerprint_part, '\0');
  ends.replace(0, 4, "head");
  ends.replace(ends.size() - 4, 4, "tail");
  const auto fingerprint = fingerprint_file(file.path(), size);
  ASSERT_TRUE(fingerprint);
  EXPECT_EQ(fingerprint->digest, sha256_of(ends));
}

TEST(FileFingerprint, NoneForAFileThatIsNotRegularOrIsShorterThanSaid) {
  const testing::TempDir dir;
  EXPECT_FALSE(fingerprint_file(dir.path().string(), 0));
  EXPECT_FALSE(fingerprint_file(dir.write("short", "abc"), 10));
}

}  // namespace
}  // namespace vorn
