#include "os/filter.h"

#include <gtest/gtest.h>

#include <string>

namespace zeeman {
namespace {

TEST(Filter, GivesTheOutputOrSaysWhyNot) {
  // More than a pipe holds, both ways: nothing waits on the other side.
  const std::string big(1 << 20, 'x');
  const char* const cat[] = {"cat", nullptr};
  const Result<std::string> copied = RunFilter(cat, big, "cat");
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(*copied, big);

  const char* const missing[] = {"no-such-program-here", nullptr};
  const Result<std::string> none = RunFilter(missing, "", "the renderer (package x)");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().reason, "the renderer (package x) is not installed");

  const char* const failing[] = {"sh", "-c", "echo bad input >&2; echo partial; exit 3", nullptr};
  const Result<std::string> failed = RunFilter(failing, "", "sh");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().reason, "sh failed (exit code 3): bad input");
}

}  // namespace
}  // namespace zeeman
