// Level designations: the two-character integer fields and ParseLevel.
#include "core/level.h"

#include <gtest/gtest.h>

#include <string>

namespace zeeman {
namespace {

// Blanks are written as '.' in the tables for legibility.
std::string Blanks(std::string s) {
  // Every dot becomes a blank, so no row can hold a literal dot. The edit is made on the by-value
  // copy.
  for (char& c : s) {
    if (c == '.') c = ' ';
  }
  return s;
}

// One field with its expected verdict. In the rejected rows value is only a filler: the tests
// expect their own preset there, not this 0.
struct FieldCase {
  const char* field;
  bool ok;
  int value;
};

TEST(ParseIntField, AcceptedAndRejectedForms) {
  const FieldCase kCases[] = {
      {"99", true, 99},  {"05", true, 5},   {"00", true, 0},
      {".7", true, 7},   {".0", true, 0},   {"+3", true, 3},
      {"-9", true, -9},  {"-0", true, 0},   {"$F", true, 15},
      {"$a", true, 10},  {"$0", true, 0},   {"$9", true, 9},
      {"3.", false, 0},  {"..", false, 0},  {"-.", false, 0},
      {".-", false, 0},  {"$.", false, 0},  {"+.", false, 0},
      {"$G", false, 0},  {"1a", false, 0},  {"A1", false, 0},
      {"\t3", false, 0}, {"3\t", false, 0}, {"+-", false, 0},
      {"$$", false, 0},  {"", false, 0},    {".", false, 0},
      {"-", false, 0},   {"$", false, 0},   {"/2", false, 0},
  };
  for (const FieldCase& c : kCases) {
    const std::string field = Blanks(c.field);
    // The preset is none of the table's values, so a rejected field that still writes its output
    // is noticed, even if it writes 0.
    int value = 12345;
    EXPECT_EQ(ParseIntField(field, value), c.ok) << "field [" << field << "]";
    EXPECT_EQ(value, c.ok ? c.value : 12345) << "field [" << field << "]";
  }
}

TEST(ParseIntField, LongerFieldsKeepTheSameRuleAndThe16BitRange) {
  // A sign may precede the $ of a hexadecimal number: -$1F is -(16 + 15) = -31. The range is
  // asymmetric, so -32768 passes and 32768 does not, and it holds for hexadecimal too: $10000
  // would be 65536.
  const FieldCase kCases[] = {
      {"...12", true, 12},    {"-$1F", true, -31},    {"32767", true, 32767},
      {"-32768", true, -32768}, {"32768", false, 0},  {"$10000", false, 0},
      {"12.", false, 0},      {"1.2", false, 0},      {"--1", false, 0},
  };
  for (const FieldCase& c : kCases) {
    const std::string field = Blanks(c.field);
    int value = 12345;
    EXPECT_EQ(ParseIntField(field, value), c.ok) << "field [" << field << "]";
    EXPECT_EQ(value, c.ok ? c.value : 12345) << "field [" << field << "]";
  }
}

struct LevelCase {
  const char* designation;
  bool ok;
  double J, L, S;
};

TEST(ParseLevel, Designations) {
  // Counted from 1, columns 3-4 hold the multiplicity, 5 the letter, 7-8 the J field and 9-10 an
  // optional "/2"; columns 1, 2 and 6 are ignored. "..$FD.$F/2" gives S = (15 - 1) / 2 = 7, L = 2
  // for D and J = 15 / 2 = 7.5. The letters skip J, so K is 7 and L is 8.
  const LevelCase kCases[] = {
      {"...2S..1/2", true, 0.5, 0, 0.5},
      {"...2P..3/2", true, 1.5, 1, 0.5},
      {"...3P..1..", true, 1, 1, 1},
      {"...3P..1", true, 1, 1, 1},
      {"...3P..4/2", true, 2, 1, 1},
      {"3p.2P..3/2", true, 1.5, 1, 0.5},
      {"...2Px.3/2", true, 1.5, 1, 0.5},
      {"..10G..3..", true, 3, 4, 4.5},
      {"..$3P..1..", true, 1, 1, 1},
      {"...2P..3/", true, 3, 1, 0.5},
      {"...2P..3/3", true, 3, 1, 0.5},
      {"...2P..32/", true, 3, 1, 0.5},   // "2/" is not "/2"
      {"...2P..3/.", true, 3, 1, 0.5},   // "/" and a blank
      {"...0S..1/2", true, 0.5, 0, -0.5},
      {"...2S.-1/2", true, -0.5, 0, 0.5},
      {"..99L.99..", true, 99, 8, 49},
      {"..99L.99/2", true, 49.5, 8, 49},
      {"...1K..7/2", true, 3.5, 7, 0},
      {"..$FD.$F/2", true, 7.5, 2, 7},
      {"...2S..1/2xyz", true, 0.5, 0, 0.5},  // beyond column 10: not read
      {"...2P.1", false, 0, 0, 0},
      {"..2.P..1/2", false, 0, 0, 0},
      {"....P..1/2", false, 0, 0, 0},
      {"...2p..1/2", false, 0, 0, 0},
      {"...2J..1/2", false, 0, 0, 0},
      {"...2P.1./2", false, 0, 0, 0},
      {"...2P...", false, 0, 0, 0},
      {"..\t2P..1/2", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const LevelCase& c : kCases) {
    const std::string d = Blanks(c.designation);
    Real J = -7, L = -7, S = -7;
    ASSERT_EQ(ParseLevel(d, J, L, S), c.ok) << "[" << d << "]";
    // The zeros of a rejected row are fillers; what a failed parse leaves in the outputs is the
    // subject of the next test.
    if (!c.ok) continue;
    EXPECT_EQ(J, c.J) << "[" << d << "]";
    EXPECT_EQ(L, c.L) << "[" << d << "]";
    EXPECT_EQ(S, c.S) << "[" << d << "]";
  }
}

// A false result leaves what was reached before the failing field: S after a
// bad letter, S and L after a bad J field, nothing for a bad multiplicity.
TEST(ParseLevel, OutputsWrittenAsTheFieldsAreReached) {
  struct Case {
    const char* designation;
    double J, L, S;
  };
  // The fields are reached in the order S, L, J, and -7 marks an output not yet written.
  // "...4X..1/2" has set S = (4 - 1) / 2 = 1.5 when the letter X stops it, so J and L keep their
  // preset.
  const Case kCases[] = {
      {"..x2P..1/2", -7, -7, -7},
      {"...4X..1/2", -7, -7, 1.5},
      {"...4D..x/2", -7, 2, 1.5},
  };
  for (const Case& c : kCases) {
    const std::string d = Blanks(c.designation);
    Real J = -7, L = -7, S = -7;
    EXPECT_FALSE(ParseLevel(d, J, L, S)) << d;
    EXPECT_EQ(J, c.J) << d;
    EXPECT_EQ(L, c.L) << d;
    EXPECT_EQ(S, c.S) << d;
  }
}

}  // namespace
}  // namespace zeeman
