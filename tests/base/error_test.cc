#include "base/error.h"

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zeeman {
namespace {

TEST(Error, DefaultIsSuccess) {
  EXPECT_TRUE(Error{}.ok());
  EXPECT_FALSE(ParseError("has no J").ok());
  EXPECT_FALSE(SystemError(EIO, "read").ok());
}

TEST(Error, TextJoinsThePartsThatAreThere) {
  struct Case {
    Error e;
    const char* text;
  } cases[] = {
      {SystemError(EIO, "read", "KAPTST.DAT"), "KAPTST.DAT: read: Input/output error"},
      {SystemError(EPIPE, "write"), "write: Broken pipe"},
      {SystemError(ENOENT, "", "x.dat"), "x.dat: No such file or directory"},
      {ParseError("has no J", "lines.txt", 3), "lines.txt:3: has no J"},
      {ParseError("not separated", "--line 2"), "--line 2: not separated"},
      {ParseError("bad", "", 7), "line 7: bad"},
      {ParseError("bad"), "bad"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.e), c.text);
}

TEST(Error, AnErrnoWinsOverAReason) {
  Error e = ParseError("ignored", "f", 2);
  e.errnum = ENOSPC;
  e.op = "write";
  EXPECT_EQ(ErrorText(e), "f:2: write: No space left on device");
  EXPECT_EQ(ErrorLine(e), "zeeman: f:2: write: No space left on device\n");
}

// A copy is the same Error, field for field, over an Error with words or
// without, and whether the copied one has words or not.
TEST(Error, CopiesKeepEveryField) {
  Error with_errno = SystemError(EIO, "read", "KAPTST.DAT");
  with_errno.line = 7;
  Error only_numbers;
  only_numbers.line = 3;
  only_numbers.errnum = ENOSPC;
  const Error kinds[] = {Error{}, ParseError("has no J", "lines.txt", 3), with_errno,
                         only_numbers};
  auto same = [](const Error& a, const Error& b) {
    return a.file == b.file && a.line == b.line && a.op == b.op && a.errnum == b.errnum &&
           a.reason == b.reason;
  };
  for (const Error& from : kinds) {
    const Error made(from);
    EXPECT_TRUE(same(made, from)) << ErrorText(from);
    for (const Error& over : kinds) {
      Error target = over;
      target = from;
      EXPECT_TRUE(same(target, from)) << ErrorText(from) << " over " << ErrorText(over);
    }
  }
}

// A Result holds its value or its Error through copies, moves and
// assignments between the two kinds (the sanitizer build checks that each
// is built and torn down once).
TEST(Result, ValueOrErrorThroughCopiesAndMoves) {
  using Texts = Result<std::vector<std::string>>;
  const std::vector<std::string> words{"a long enough word to leave the small buffer", "b"};
  const Error failed = ParseError("the value leaves the 64-bit range", "x", 3);
  Texts value = words;
  Texts error = failed;
  ASSERT_TRUE(value.ok());
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(*value, words);
  EXPECT_EQ(value->size(), 2u);
  EXPECT_EQ(ErrorText(error.error()), "x:3: the value leaves the 64-bit range");
  EXPECT_EQ(error.value_or({"kept"}), std::vector<std::string>{"kept"});
  EXPECT_EQ(value.value_or({"kept"}), words);

  Texts copy = value;    // value from value
  copy = error;          // error over value
  EXPECT_FALSE(copy.ok());
  EXPECT_EQ(copy.error().reason, failed.reason);
  copy = value;          // value over error
  EXPECT_EQ(*copy, words);
  Texts moved = std::move(copy);
  EXPECT_EQ(*moved, words);
  moved = Texts(ParseError("second"));
  EXPECT_EQ(moved.error().reason, "second");
  Error taken = std::move(moved).error();
  EXPECT_EQ(taken.reason, "second");
  std::vector<std::string> out = *std::move(value);
  EXPECT_EQ(out, words);
}

}  // namespace
}  // namespace zeeman
