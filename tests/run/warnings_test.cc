#include "run/warnings.h"

#include <gtest/gtest.h>

namespace zeeman {
namespace {

TEST(ReadingWarning, OneLinePerReasonAndNoneAtAnOrdinaryEnd) {
  struct Case {
    Reading reading;
    const char* text;
  };
  const Case cases[] = {
      {{3, StopReason::kEnd, 0}, ""},
      {{1, StopReason::kLfOnly, 0},
       "zeeman: KAPTST.DAT: warning: the lines end with a line feed alone, without a "
       "carriage return, so the file was read as one single line and nothing was "
       "processed; convert it with sed -i 's/$/\\r/' KAPTST.DAT and make sure it ends "
       "with an empty line\n"},
      {{4, StopReason::kLastLine, 0},
       "zeeman: KAPTST.DAT: warning: line 4 was not processed because no line follows "
       "it; add an empty line after it\n"},
      {{2, StopReason::kShortLine, 1},
       "zeeman: KAPTST.DAT: warning: reading stopped at line 2, which has fewer than 20 "
       "characters; 1 line with text after it was not read\n"},
      {{7, StopReason::kShortLine, 12},
       "zeeman: KAPTST.DAT: warning: reading stopped at line 7, which has fewer than 20 "
       "characters; 12 lines with text after it were not read\n"},
      {{5, StopReason::kFormatError, 0},
       "zeeman: KAPTST.DAT: warning: the report ends at line 5: its level designations "
       "(columns 1-10 and 13-22) are not in the expected format; no later line was read "
       "and nothing is displayed\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadingWarning("KAPTST.DAT", c.reading), c.text);
}

}  // namespace
}  // namespace zeeman
