/*
 * Tests the file browser's listing functions without a directory on disk. listed_entries is
 * checked for sort order, direction, the name filter and hidden files, and browser_row_text for
 * the text of each row. The helpers build entries whose date and time use the packed 16-bit layout
 * that the row text decodes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_listing.h"
#include "headless_run.h"

namespace vorn {
namespace {

// Year since 1980 sits in the top seven bits, the month in the next four and the day in the low
// five: 2024-03-07 gives 44<<9 | 3<<5 | 7 = 22631.
std::uint16_t date_of(unsigned year, unsigned month, unsigned day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are stored in two-second steps, so 12:34:56 keeps 28 in the low five bits.
std::uint16_t time_of(unsigned hours, unsigned minutes, unsigned seconds) {
  return static_cast<std::uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

BrowserEntry file(std::string name, std::uint64_t size, std::uint16_t date, std::uint16_t time = 0,
                  std::uint8_t attributes = 0) {
  return browser_entry(DirectoryEntry{std::move(name), size, attributes, date, time});
}

BrowserEntry folder(std::string name, std::uint8_t attributes = 0) {
  return browser_entry(
      DirectoryEntry{std::move(name), 0, static_cast<std::uint8_t>(attribute::directory | attributes), date_of(2000, 1, 1), 0});
}

std::vector<std::string> names(const std::vector<const BrowserEntry*>& rows) {
  std::vector<std::string> listed;
  for (const BrowserEntry* e : rows) listed.push_back(e->entry.name);
  return listed;
}

TEST(BrowserListing, SortOrdersKeepDirectoriesFirstInBothDirections) {
  const std::vector<BrowserEntry> scanned = {
      file("b.TXT", 300, date_of(2020, 5, 1)),       folder("zeta"),
      file("A.exe", 100, date_of(2021, 1, 1)),       parent_entry(),
      file("c", 200, date_of(2020, 5, 1), time_of(1, 0, 0)), folder("Alpha"),
      file("d.exe", 100, date_of(2019, 1, 1)),
  };
  struct Case {
    int order, direction;
    std::vector<std::string> listed;
  };
  // In these expectations ".." and the folders always lead. Names compare without case (A.exe
  // before b.TXT). Time order +1 puts the newest first, and the hour puts c before b.TXT on the
  // same day. Extension order puts no extension first, and outside name order the folders keep
  // their scanned order, zeta before Alpha.
  const Case cases[] = {
      {sort_order::name, +1, {"..", "Alpha", "zeta", "A.exe", "b.TXT", "c", "d.exe"}},
      {sort_order::name, -1, {"..", "zeta", "Alpha", "d.exe", "c", "b.TXT", "A.exe"}},
      {sort_order::extension, +1, {"..", "zeta", "Alpha", "c", "A.exe", "d.exe", "b.TXT"}},
      {sort_order::time, +1, {"..", "zeta", "Alpha", "A.exe", "c", "b.TXT", "d.exe"}},
      {sort_order::time, -1, {"..", "zeta", "Alpha", "d.exe", "b.TXT", "c", "A.exe"}},
      {sort_order::size, +1, {"..", "zeta", "Alpha", "A.exe", "d.exe", "c", "b.TXT"}},
      {sort_order::unsorted, +1, {"b.TXT", "zeta", "A.exe", "..", "c", "Alpha", "d.exe"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(listed_entries(scanned, false, "*", c.order, c.direction)), c.listed)
        << "order " << c.order << " direction " << c.direction;
  }
}

TEST(BrowserListing, FilterAndHiddenFilesLeaveDirectoriesListed) {
  const std::vector<BrowserEntry> scanned = {
      parent_entry(), folder("src"), folder(".git", attribute::hidden), file("main.obj", 1, 0), file("main.cpp", 1, 0),
      file(".profile", 1, 0, 0, attribute::hidden), file("fifo", 0, 0, 0, attribute::system),
  };
  struct Case {
    std::string filter;
    bool show_hidden;
    std::vector<std::string> listed;
  };
  // Hidden entries, folders included, and the system-attribute "fifo" appear only with
  // show_hidden. The filter ignores case, "!" excludes what it matches, and a pattern matching no
  // file still leaves every visible folder listed.
  const Case cases[] = {
      {"*", false, {"..", "src", "main.cpp", "main.obj"}},
      {"*", true, {"..", ".git", "src", ".profile", "fifo", "main.cpp", "main.obj"}},
      {"!*.obj", false, {"..", "src", "main.cpp"}},
      {"*.OBJ", false, {"..", "src", "main.obj"}},
      {"(((((x)))))", false, {"..", "src"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names(listed_entries(scanned, c.show_hidden, c.filter, sort_order::name, +1)), c.listed) << c.filter;
  }
}

TEST(BrowserListing, RowTexts) {
  testing::HeadlessConsole console;  // size texts come from the formatted-text ring of the screen layer
  const std::string bar = "\xB3";
  struct Case {
    BrowserEntry entry;
    int width;
    bool units;
    std::string row;
  };
  // A name longer than the width is cut and ends in the byte 0x10. Control bytes and the byte 0xFF
  // show as '?', and the attribute column marks read-only, hidden and system in their own places.
  const Case cases[] = {
      {parent_entry(), 12, false, "..          " + bar + ">UP---DIR<" + bar + "Attr" + bar + "---Date---" + bar + "--Time--"},
      {folder("sources"), 12, false, "sources     " + bar + ">SUB--DIR<" + bar + "...." + bar + "01-01-2000" + bar + "00:00:00"},
      {file("notes.txt", 1536, date_of(2024, 3, 7), time_of(12, 34, 56), attribute::read_only), 12, false,
       "notes.txt   " + bar + "      1536" + bar + "r..." + bar + "07-03-2024" + bar + "12:34:56"},
      {file("notes.txt", 1536, date_of(2024, 3, 7), time_of(12, 34, 56)), 12, true,
       "notes.txt   " + bar + "   1,500 K" + bar + "...." + bar + "07-03-2024" + bar + "12:34:56"},
      {file("huge.img", 5368709120, date_of(2024, 3, 7)), 12, false,
       "huge.img    " + bar + "   5,000 G" + bar + "...." + bar + "07-03-2024" + bar + "00:00:00"},
      {file("a-very-long-name.bin", 0, date_of(1980, 1, 1), 0, attribute::hidden | attribute::system), 12, false,
       "a-very-long-\x10         0" + bar + "..sh" + bar + "01-01-1980" + bar + "00:00:00"},
      {file("esc\x1B[2J\xFF", 7, date_of(2024, 3, 7)), 12, false,
       "esc?[2J?    " + bar + "         7" + bar + "...." + bar + "07-03-2024" + bar + "00:00:00"},
  };
  for (const Case& c : cases) {
    const std::string row = browser_row_text(c.entry, c.width, c.units);
    EXPECT_EQ(row, c.row) << c.entry.entry.name;
    // Whatever the name's length, the row is exactly the name width plus the fixed columns beside
    // it.
    EXPECT_EQ(row.size(), static_cast<std::size_t>(c.width + row_columns_beside_name));
  }
}

}  // namespace
}  // namespace vorn
