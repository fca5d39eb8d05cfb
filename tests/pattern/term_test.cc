// Term symbols of the command line (accepted forms, refused forms with their
// message) and the reasons given for designations ParseLevel refuses.
#include "pattern/term.h"

#include <gtest/gtest.h>

#include <string>

#include "pattern/level.h"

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
};

TEST(ParseTermPair, AcceptedForms) {
  for (const Accepted& c : kAccepted) {
    TermLevel lo, up;
    const char* error = nullptr;
    ASSERT_TRUE(ParseTermPair(c.text, lo, up, error)) << c.text << ": " << error;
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
};

TEST(ParseTermPair, RefusedFormsSayWhy) {
  for (const Refused& c : kRefused) {
    TermLevel lo{7, 7, 7}, up{7, 7, 7};
    const char* error = nullptr;
    EXPECT_FALSE(ParseTermPair(c.text, lo, up, error)) << c.text;
    ASSERT_NE(error, nullptr) << c.text;
    EXPECT_EQ(std::string(error), c.message) << c.text;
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
