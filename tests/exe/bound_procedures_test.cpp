/*
 * Checks library function lookup by name. Lookups of the same library and function, in any letter
 * case, return the same pointer. At most two entries are kept, and a library that fails to load
 * takes none.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "exe/bound_procedures.h"

namespace vorn {
namespace {

using Strlen = std::size_t (*)(const char*);

class BoundProcedureTest : public ::testing::Test {
 protected:
  // Clearing the kept entries before and after each test keeps the two-entry limit from carrying
  // over between tests.
  void SetUp() override { release_bound_procedures(); }
  void TearDown() override { release_bound_procedures(); }
};

TEST_F(BoundProcedureTest, FunctionsAreFoundByNameAndKept) {
  void* found = bound_procedure("libc.so.6", "strlen");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(reinterpret_cast<Strlen>(found)("four"), 4u);
  EXPECT_EQ(bound_procedure("LIBC.so.6", "StrLen"), found) << "names compare without regard to case";
  EXPECT_EQ(bound_procedure("libc.so.6", "no_such_function_here"), nullptr);
  EXPECT_EQ(bound_procedure("libc.so.6", "strcmp"), nullptr) << "two entries at most";
  EXPECT_EQ(bound_procedure("libc.so.6", "strlen"), found) << "the kept ones still answer";
}

TEST_F(BoundProcedureTest, ALibraryThatDoesNotLoadTakesNoEntry) {
  EXPECT_EQ(bound_procedure("libno-such-library.so", "anything"), nullptr);
  EXPECT_NE(bound_procedure("libc.so.6", "strlen"), nullptr);
  EXPECT_NE(bound_procedure("libc.so.6", "strcmp"), nullptr) << "the failed load used no entry";
}

}  // namespace
}  // namespace vorn
