/*
 * Tests the ring of open files kept in the global file_ring, together with program state. SetUp
 * resets both before every test, since they are globals. insert_ring_head adds a copy of the
 * current entry at index 0, and the ring holds at most 24 entries. move_to_ring_head and
 * remove_ring_entry shift the other entries while keeping the current file. raise_fatal and
 * restart_file leave by throwing FatalJump and RestartJump.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/recovery.h"

namespace vorn {
namespace {

// Names of the ring's entries, head first.
std::string ring_names() {
  // Index 0 is the head. The tests use one-letter names, so each character of the result is one
  // entry.
  std::string names;
  for (int i = 0; i < file_ring.count; ++i) names += file_ring.entries[static_cast<std::size_t>(i)].name();
  return names;
}

// The new head starts as a copy of the current entry and then gets its own name.
void add(std::string_view name) { insert_ring_head().set_name(name); }

class FileRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program_state();
    reset_file_ring();
  }
};

// cursor_offset set on "a" shows up on "b", which was inserted after it, and the current index
// stays at the head.
TEST_F(FileRingTest, NewEntriesGoToTheHeadAsCopiesOfTheCurrentOne) {
  add("a");
  current_file().cursor_offset = 77;
  add("b");
  EXPECT_EQ(ring_names(), "ba");
  EXPECT_EQ(file_ring.current, 0);
  EXPECT_EQ(current_file().cursor_offset, 77u) << "the new entry starts as a copy of the current one";
}

// Twenty-four adds fill the ring. The 25th pushes out index 23, the oldest ("A"), so the tail
// becomes "B".
TEST_F(FileRingTest, TheTwentyFifthFileDropsTheLastEntry) {
  for (char c = 'A'; c < 'A' + 24; ++c) add(std::string(1, c));
  ASSERT_EQ(file_ring.count, 24);
  add("y");
  EXPECT_EQ(file_ring.count, 24);
  EXPECT_EQ(ring_names().substr(0, 3), "yXW");
  EXPECT_EQ(ring_names().back(), 'B') << "entry 23 (the oldest, A) is dropped";
}

// Entry 2 ("c") moves to the head and entries 0 and 1 shift down one, so "abcd" becomes "cabd".
TEST_F(FileRingTest, MovingAnEntryToTheHeadShiftsTheOnesBeforeIt) {
  for (auto name : {"d", "c", "b", "a"}) add(name);
  move_to_ring_head(2);
  EXPECT_EQ(ring_names(), "cabd");
  EXPECT_EQ(file_ring.current, 0);
}

TEST_F(FileRingTest, RemovingAnEntryClosesTheGapAndKeepsTheCurrentFile) {
  struct Case {
    int current, removed;
    std::string names;
    int next_index, new_current;
  };
  // Removing index 1 while current is 3 shifts "d" down, so current becomes 2 and the returned
  // index is 1. Removing the current entry 0 keeps current at 0.
  for (const Case& c : {Case{3, 1, "acd", 1, 2}, Case{1, 3, "abc", 2, 1}, Case{0, 0, "bcd", 0, 0}}) {
    reset_file_ring();
    for (auto name : {"d", "c", "b", "a"}) add(name);
    file_ring.current = c.current;
    EXPECT_EQ(remove_ring_entry(c.removed), c.next_index);
    EXPECT_EQ(ring_names(), c.names);
    EXPECT_EQ(file_ring.current, c.new_current);
    EXPECT_TRUE(file_ring.entries[3].name().empty()) << "the freed entry is zero-filled";
  }
}

TEST_F(FileRingTest, FatalWithTheOnlyFileEmptiesTheRing) {
  add("a");
  // recovery_code comes back as the jump's code. With a single file the ring is emptied, but with
  // two files it is kept.
  program.recovery_code = 1;
  EXPECT_THROW(raise_fatal(), FatalJump);
  EXPECT_EQ(file_ring.count, 0);

  add("a");
  add("b");
  program.recovery_code = 2;
  try {
    raise_fatal();
  } catch (const FatalJump& jump) {
    EXPECT_EQ(jump.code, 2);
  }
  EXPECT_EQ(file_ring.count, 2) << "with several files the ring is kept";
}

TEST_F(FileRingTest, RestartMarksARestartInFlightOnlyAfterTheFirstStart) {
  // A marker of 0 stays 0 when restart_file runs; a marker of 2 becomes 3.
  EXPECT_THROW(restart_file(), RestartJump);
  EXPECT_EQ(program.file_start_marker, 0);
  program.file_start_marker = 2;
  EXPECT_THROW(restart_file(), RestartJump);
  EXPECT_EQ(program.file_start_marker, 3);
}

}  // namespace
}  // namespace vorn
