#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/directories.h"
#include "platform/name_bytes.h"

namespace vorn {
namespace {

TEST(DosMask, StarQuestionMarkAndStarDotStar) {
  struct Case {
    const char* name;
    const char* mask;
    bool fits;
  };
  // Matching is case-sensitive, so "*.DLL" does not match. "*.*" still matches a name that has no
  // dot at all, as "README" shows. A trailing "*" may match nothing.
  const Case cases[] = {
      {"kernel.dll", "*.dll", true},   {"kernel.dll", "*.DLL", false}, {"README", "*.*", true},
      {"a.b.dll", "*.dll", true},      {"x.dll.bak", "*.dll", false},  {"ab", "a?", true},
      {"a", "a?", false},              {"abc", "*", true},             {"", "*", true},
      {"setup.exe", "s*p.e?e", true},  {"sxp.exe", "s*p.e?e", true},   {"sp.exe", "s*xp.exe", false},
      // "?" takes one character: a UTF-8 letter whole, an invalid byte alone.
      {"日本.txt", "??.txt", true},     {"日.txt", "??.txt", false},      {"日本.txt", "?.txt", false},
      {"日", "*??", false},             {"a日", "*??", true},             {"\xff\xfe.txt", "??.txt", true},
      {"тест", "т?ст", true},          {"日x", "*?x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(matches_dos_mask(c.name, c.mask), c.fits) << c.name << " " << c.mask;
}

TEST(DosTime, LocalTimeInTheMsDosForm) {
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 12;
  local.tm_min = 34;
  local.tm_sec = 56;
  // -1 lets mktime decide daylight saving, so the wall clock stays 12:34:56 whatever the zone does
  // in March.
  local.tm_isdst = -1;
  const DosTime time = dos_time_of(std::mktime(&local));
  // Years count from 1980 in bits 9 and up, and the month is 1-based. tm_mon 2 becomes 3 in bits 5
  // to 8, and day 7 sits in the low bits.
  EXPECT_EQ(time.date, ((2024 - 1980) << 9) | (3 << 5) | 7);
  // The hour is in bits 11 and up and the minute in bits 5 to 10. The low field can hold only 0 to
  // 31, so 56 seconds becomes 28.
  EXPECT_EQ(time.time, (12 << 11) | (34 << 5) | 28) << "the seconds field holds half the seconds";
  // Time 0 falls in 1970, and the year field cannot go below zero, so it clamps to 1980.
  EXPECT_EQ(dos_time_of(0).date >> 9, 0) << "times before 1980 show as 1980";
}

TEST(DriveMounts, RealDevicesAndTmpfsInMountOrder) {
  // The table has the format of /proc/mounts. The proc and sysfs pseudo file systems are dropped,
  // but tmpfs is kept. "\040" is the octal escape for a space, and a line with too few fields is
  // skipped.
  const std::string table =
      "proc /proc proc rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "tmpfs /run/user/1000 tmpfs rw 0 0\n"
      "/dev/sdb1 /media/my\\040disk vfat rw 0 0\n"
      "broken line\n";
  const std::vector<Mount> mounts = drive_mounts(table);
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].device, "/dev/sda1");
  EXPECT_EQ(mounts[0].directory, "/");
  EXPECT_EQ(mounts[1].device, "tmpfs");
  EXPECT_EQ(mounts[2].directory, "/media/my disk");
  std::string many;
  for (int i = 0; i < 30; ++i) many += "/dev/sd" + std::to_string(i) + " /m" + std::to_string(i) + " ext4 rw 0 0\n";
  // Thirty mounts are offered, but the result stops at 26, one for each letter.
  EXPECT_EQ(drive_mounts(many).size(), 26u) << "one mount a letter";
}

TEST(NameBytes, NamesBecomeCp866WithStandIns) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"\xD0\xB0\xD0\x91", "\xA0\x81"},          // Cyrillic a and capital B
      {"bad\xFF\xC0.txt", "bad??.txt"},          // bytes outside UTF-8
      {"esc\x1B[31m", "esc?[31m"},               // a control character never reaches the screen
      {"cut\xE2\x82", "cut??"},                  // a sequence cut short
      {"\xE2\x82\xAC", "?"},                     // the euro sign: not in CP866
      {"tab\tbell\a", "tab?bell?"},
  };
  for (const Case& c : cases) EXPECT_EQ(name_as_cp866(c.name), c.shown) << c.name;
}

TEST(DirectorySearchTest, EntriesAttributesAndUnreadableDirectories) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs of the suite out of each other's trees.
  const fs::path root = fs::temp_directory_path() / ("vorn-dir-" + std::to_string(::getpid()));
  fs::create_directories(root / "folder");
  std::ofstream(root / "data.bin") << "12345";
  std::ofstream(root / ".hidden") << "";
  fs::create_symlink("nowhere", root / "dangling");
  // Removing owner write is what makes the entry show as read_only, and with no other attribute
  // bits.
  fs::permissions(root / "data.bin", fs::perms::owner_write, fs::perm_options::remove);

  DirectorySearch search(root.string() + "/", "*");
  std::map<std::string, DirectoryEntry> found;
  while (auto entry = search.next()) found[entry->name] = *entry;
  EXPECT_EQ(search.error(), 0);
  // "dangling" is a symlink to a missing target, yet it is still listed, and as a system entry.
  ASSERT_EQ(found.size(), 4u) << "no . or ..";
  EXPECT_EQ(found["data.bin"].size, 5u);
  EXPECT_EQ(found["data.bin"].attributes, attribute::read_only);
  EXPECT_EQ(found["folder"].attributes & attribute::directory, attribute::directory);
  EXPECT_EQ(found[".hidden"].attributes & attribute::hidden, attribute::hidden);
  EXPECT_EQ(found["dangling"].attributes & attribute::system, attribute::system);

  // A brief pass reads the details only when asked, and then the same ones.
  DirectorySearch brief(root.string() + "/", "*");
  // A brief pass knows the directory and hidden bits at once. Size, date and the rest come only
  // from fill_details, which is given the full path.
  while (auto entry = brief.next_brief()) {
    const DirectoryEntry& full = found[entry->name];
    EXPECT_EQ(entry->attributes & (attribute::directory | attribute::hidden),
              full.attributes & (attribute::directory | attribute::hidden)) << entry->name;
    fill_details(*entry, (root / entry->name).string());
    EXPECT_TRUE(entry->detailed);
    EXPECT_EQ(entry->name, full.name);
    EXPECT_EQ(entry->size, full.size) << entry->name;
    EXPECT_EQ(entry->attributes, full.attributes) << entry->name;
    EXPECT_EQ(entry->date, full.date) << entry->name;
  }

  DirectorySearch missing(root.string() + "/none/", "*");
  EXPECT_FALSE(missing.next().has_value());
  // A path that does not exist ends the search at once and leaves error() at 0.
  EXPECT_EQ(missing.error(), 0) << "a missing directory is empty, not an error";
  fs::remove_all(root);
}

// Four places are kept; popping goes back to each in turn, to the directory itself even when it
// was renamed meanwhile, and an empty or full stack refuses.
TEST(WorkingDirectoryStack, FourPlacesPoppedInReverseEvenAfterARename) {
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  const fs::path root = fs::temp_directory_path() / ("vorn-stack-" + std::to_string(::getpid()));
  fs::create_directories(root / "a" / "b" / "c" / "d");
  // The stack outlives a single test, so it is cleared before the empty-pop check.
  reset_working_directory_stack();
  EXPECT_FALSE(pop_working_directory()) << "empty";
  fs::current_path(root);
  for (const char* next : {"a", "b", "c", "d"}) {
    EXPECT_TRUE(push_working_directory()) << next;
    fs::current_path(next);
  }
  // A fifth push is refused, so the stack holds at most four places.
  EXPECT_FALSE(push_working_directory()) << "full at four";
  // The rename happens after the pushes. Pops still arrive at the moved directories, so the stack
  // keeps the directories themselves, not their path strings.
  fs::rename(root / "a" / "b", root / "a" / "moved");
  for (const fs::path& expected : {root / "a" / "moved" / "c", root / "a" / "moved", root / "a", root}) {
    EXPECT_TRUE(pop_working_directory());
    EXPECT_EQ(fs::current_path(), expected);
  }
  EXPECT_FALSE(pop_working_directory());
  // The old working directory is restored before the tree is removed, so the process never sits in
  // a deleted directory.
  fs::current_path(previous);
  fs::remove_all(root);
}

}  // namespace
}  // namespace vorn
