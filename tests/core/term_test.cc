// Term symbols of the command line (accepted forms, refused forms with their
// message) and the reasons given for designations ParseLevel refuses.
#include "core/term.h"

#include <gtest/gtest.h>

#include <string>

#include "core/level.h"

namespace zeeman {
namespace {

struct Accepted {
  const char* text;
  double JL, LL, SL, JU, LU, SU;
};

const Accepted kAccepted[] = {
    {"2S1/2 2P3/2", 0.5, 0, 0.5, 1.5, 1, 0.5},
    {"3P2-3D3", 2, 1, 1, 3, 2, 1},
    {"5D 4  5F 5", 4, 2, 2, 5, 3, 2},
    {"  2S1/2\t2P1/2  ", 0.5, 0, 0.5, 0.5, 1, 0.5},
    {"3P2 - 3D3", 2, 1, 1, 3, 2, 1},
    {"1S0 1P1", 0, 0, 0, 1, 1, 0},
    {"10L 17/2 10K 15/2", 8.5, 8, 4.5, 7.5, 7, 4.5},
    {"3P4/2 3D3", 2, 1, 1, 3, 2, 1},        // n/2 with an even n is n/2
    {"99S99/2 99P 99/2", 49.5, 0, 49, 49.5, 1, 49},
    // The forms of line lists and of printed tables.
    {"z5P*1 e5D0", 1, 1, 2, 0, 2, 2},
    {"5Po1 5D0", 1, 1, 2, 0, 2, 2},
    {"2S_1/2 2P_3/2", 0.5, 0, 0.5, 1.5, 1, 0.5},
    {"\u00b2P\u2083/\u2082 \u00b2S\u2081/\u2082", 1.5, 1, 0.5, 0.5, 0, 0.5},
    {"3P2\u20133D3", 2, 1, 1, 3, 2, 1},
    {"3P2 \u2014 3D3", 2, 1, 1, 3, 2, 1},
    {"3P2\u22123D3", 2, 1, 1, 3, 2, 1},
    {"5P1.0 5D0.0", 1, 1, 2, 0, 2, 2},
    {"4D\u00b0 3.5 4F4.50", 3.5, 2, 1.5, 4.5, 3, 1.5},
    {"2S\u00bd 2P\u2081\u20442", 0.5, 0, 0.5, 0.5, 1, 0.5},
    {"\u00b9\u2070L8 10K 15/2", 8, 8, 4.5, 7.5, 7, 4.5},
    {"2P49.5 2S99.0", 49.5, 1, 0.5, 99, 0, 0.5},
};

TEST(ParseTermPair, OddMarksGiveTheParity) {
  struct Case {
    const char* text;
    Parity lower, upper;
  };
  const Case cases[] = {
      {"z5P*1 e5D0", Parity::kOdd, Parity::kUnknown},
      {"5D0 5Po1", Parity::kUnknown, Parity::kOdd},
      {"4D\u00b03.5 4F*4.5", Parity::kOdd, Parity::kOdd},
      {"3P2-3D3", Parity::kUnknown, Parity::kUnknown},
  };
  for (const Case& c : cases) {
    TermLevel lo, up;
    ASSERT_TRUE(ParseTermPair(c.text, lo, up).ok()) << c.text;
    EXPECT_EQ(lo.parity, c.lower) << c.text;
    EXPECT_EQ(up.parity, c.upper) << c.text;
  }
}

TEST(ParseTermPair, AcceptedForms) {
  for (const Accepted& c : kAccepted) {
    TermLevel lo, up;
    const Error error = ParseTermPair(c.text, lo, up);
    ASSERT_TRUE(error.ok()) << c.text << ": " << error.reason;
    EXPECT_EQ(lo.J, c.JL) << c.text;
    EXPECT_EQ(lo.L, c.LL) << c.text;
    EXPECT_EQ(lo.S, c.SL) << c.text;
    EXPECT_EQ(up.J, c.JU) << c.text;
    EXPECT_EQ(up.L, c.LU) << c.text;
    EXPECT_EQ(up.S, c.SU) << c.text;
  }
}

struct Refused {
  const char* text;
  const char* message;
};

const Refused kRefused[] = {
    {"", "two term symbols are needed, like '2S1/2 2P3/2'"},
    {"   ", "two term symbols are needed, like '2S1/2 2P3/2'"},
    {"2S1/2", "the upper term is missing"},
    {"2S1/2 -", "the upper term is missing"},
    {"S1/2 2P3/2", "the lower term has no multiplicity"},
    {"2S1/2 P3/2", "the upper term has no multiplicity"},
    {"0S1/2 2P3/2", "the multiplicity of the lower term is 0"},
    {"100S1/2 2P3/2", "the multiplicity of the lower term is above 99"},
    {"2s1/2 2P3/2", "the lower term has no orbital letter (one of S P D F G H I K L)"},
    {"2J1/2 2P3/2", "the lower term has no orbital letter (one of S P D F G H I K L)"},
    {"2S1/2 2X3/2", "the upper term has no orbital letter (one of S P D F G H I K L)"},
    {"2S - 2P3/2", "the lower term has no J"},
    {"2S 2P3/2", "the two terms are not separated by blanks or '-'"},  // J 2, then P
    {"2S1/2 2P", "the upper term has no J"},
    {"2S1/2 2P100", "the J of the upper term is above 99"},
    {"2S1/3 2P3/2", "the J of the lower term is not written n or n/2"},
    {"2S1/23 2P3/2", "the J of the lower term is not written n or n/2"},
    {"2P 3 / 2 2S1/2", "the upper term has no multiplicity"},  // J 3, then "/"
    {"2S1/2 2P3/", "the J of the upper term is not written n or n/2"},
    {"3P2x3D3", "the two terms are not separated by blanks or '-'"},
    {"3P2 3D3 x", "there is more text after the upper term"},
    {"3P2 3D3 3F4", "there is more text after the upper term"},
    {"3P2--3D3", "the upper term has no multiplicity"},
    {"-3P2 3D3", "the lower term has no multiplicity"},
    {"5P1.3 5D0", "the J of the lower term, 1.3, is neither whole nor half-whole"},
    {"5P1 5D0.25", "the J of the upper term, 0.25, is neither whole nor half-whole"},
    {"5Px1 5D0", "the lower term has 'x' where its J should be"},
    {"\u00b2P\u2083/\u2083 \u00b2S\u2081/\u2082", "the J of the lower term is not written n or n/2"},
    {"z5P*1 \u2013", "the upper term is missing"},
    {"2[5/2]2 2P3/2", "the lower term is a JK or LK term; --line takes LS term symbols such as 2P3/2 only"},
    {"2P3/2 (3/2,1/2)2", "the upper term is a JJ term; --line takes LS term symbols such as 2P3/2 only"},
    {"zz 2P3/2", "the lower term has no multiplicity"},
    {"2P49.5 2S50.5", "the J of the upper term is above 99/2"},  // as 101/2 is not taken
};

TEST(ParseTermPair, RefusedFormsSayWhy) {
  for (const Refused& c : kRefused) {
    TermLevel lo{7, 7, 7}, up{7, 7, 7};
    const Error error = ParseTermPair(c.text, lo, up);
    EXPECT_FALSE(error.ok()) << c.text;
    EXPECT_EQ(error.reason, c.message) << c.text;
    EXPECT_EQ(lo.J, 7) << c.text;  // untouched
    EXPECT_EQ(up.J, 7) << c.text;
  }
}

struct Designation {
  const char* text;
  bool upper;
  const char* problem;  // null: ParseLevel accepts it
};

const Designation kDesignations[] = {
    {"   2S  1/2", false, nullptr},
    {"   2P  3/", true, nullptr},
    {"   2P 1", true, "the upper level (columns 13-22) is shorter than 8 characters"},
    {"", false, "the lower level (columns 1-10) is shorter than 8 characters"},
    {"  2 P  1/2", false, "the multiplicity of the lower level (columns 3-4) is not a number"},
    {"    P  1/2", true, "the multiplicity of the upper level (columns 15-16) is not a number"},
    {"   2p  1/2", false, "the letter of the lower level (column 5) is not one of S P D F G H I K L"},
    {"   2J  1/2", true, "the letter of the upper level (column 17) is not one of S P D F G H I K L"},
    {"   2P 1 /2", false, "the J of the lower level (columns 7-8) is not a number"},
    {"   2P  X/2", true, "the J of the upper level (columns 19-20) is not a number"},
};

TEST(DesignationProblem, NamesTheFieldParseLevelRefuses) {
  for (const Designation& c : kDesignations) {
    const char* problem = DesignationProblem(c.text, c.upper);
    Real J, L, S;
    EXPECT_EQ(problem == nullptr, ParseLevel(c.text, J, L, S)) << c.text;
    EXPECT_EQ(problem == nullptr ? std::string() : std::string(problem),
              c.problem == nullptr ? std::string() : std::string(c.problem))
        << c.text;
  }
}

}  // namespace
}  // namespace zeeman
