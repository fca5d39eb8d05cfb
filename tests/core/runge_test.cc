// The real Runge pattern: records of known transitions, guards with their
// notes, the normalisation warning, capacity.
#include "core/runge.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "pattern_testing.h"
#include "support/levels.h"

namespace zeeman {
namespace {

struct RungeCase {
  const char* name;
  double JL, GL, JU, GU;
  int ncomp, npi;
  std::vector<double> shift, inten;
};

const RungeCase kRecords[] = {
    {"2S1/2-2P1/2 sodium D1", 0.5, 2, 0.5, 2.0 / 3, 2, 1,
     {2.0 / 3, 4.0 / 3}, {1.0 / 4, 1.0 / 4}},
    {"2S1/2-2P3/2 sodium D2", 0.5, 2, 1.5, 4.0 / 3, 3, 1,
     {1.0 / 3, 5.0 / 3, 1}, {1.0 / 4, 1.0 / 16, 3.0 / 16}},
    {"2P3/2-2S1/2 dJ=-1", 1.5, 4.0 / 3, 0.5, 2, 3, 1,
     {1.0 / 3, 1, 5.0 / 3}, {1.0 / 4, 3.0 / 16, 1.0 / 16}},
    {"3S1-3P1 dJ=0", 1, 2, 1, 1.5, 3, 1, {0.5, 2, 1.5},
     {1.0 / 4, 1.0 / 8, 1.0 / 8}},
    {"3P1-3D1", 1, 1.5, 1, 0.5, 3, 1, {1, 1.5, 0.5},
     {1.0 / 4, 1.0 / 8, 1.0 / 8}},
    {"4P1/2-4D1/2 GU=0", 0.5, 8.0 / 3, 0.5, 0, 2, 1, {4.0 / 3, 4.0 / 3},
     {1.0 / 4, 1.0 / 4}},
    {"5D0-5F1 both 0", 0, 0, 1, 0, 2, 1, {0, 0}, {1.0 / 2, 1.0 / 4}},
    {"1P1-1D2 normal triplet", 1, 1, 2, 1, 2, 1, {0, 1}, {1.0 / 2, 1.0 / 4}},
    {"3P2-3D3", 2, 1.5, 3, 4.0 / 3, 8, 3,
     {0, 1.0 / 6, 1.0 / 3, 5.0 / 3, 1.5, 4.0 / 3, 7.0 / 6, 1},
     {18.0 / 140, 16.0 / 140, 10.0 / 140, 1.0 / 140, 3.0 / 140, 6.0 / 140,
      10.0 / 140, 15.0 / 140}},
    {"3P2-3P2 equal factors", 2, 1.5, 2, 1.5, 2, 1, {0, 1.5},
     {1.0 / 2, 1.0 / 4}},
    {"bounds 5 and -2 pass", 0.5, 5, 0.5, -2, 2, 1, {3.5, 1.5},
     {1.0 / 4, 1.0 / 4}},
};

TEST(SetRUNGE, RecordsOfKnownTransitions) {
  PatternNotes notes_;
  for (const RungeCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    TRunge p = Sentinel<TRunge>();
    ASSERT_TRUE(SetRUNGE(p, c.JL, c.GL, c.JU, c.GU, notes_));
    ASSERT_EQ(p.NCOMP, c.ncomp);
    ASSERT_EQ(p.NPI, c.npi);
    double total = 0;
    for (int i = 0; i < p.NCOMP; ++i) {
      EXPECT_NEAR(p.Shift[i], c.shift[i], 1e-14) << "entry " << i;
      EXPECT_NEAR(p.Inten[i], c.inten[i], 1e-15) << "entry " << i;
      EXPECT_GT(p.Inten[i], 0) << "entry " << i;
      total += (i < p.NPI && p.Shift[i] == 0 ? 1 : 2) * p.Inten[i];
    }
    EXPECT_NEAR(total, 1, 1e-15);
  }
  EXPECT_EQ(notes_.count, 0);
}

using SetRUNGENotes = NotesTest;

TEST_F(SetRUNGENotes, GuardLinesAndFalse) {
  struct Case {
    double JL, GL, JU, GU;
    const char* line;  // UTF-8, without the line end; "" for none
  };
  const Case kCases[] = {
      {1.25, 1, 2, 1,
       "SetRUNGE-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU: 1.2500000000E+00 "
       "2.0000000000E+00"},
      {1, 1, -0.75, 1,
       "SetRUNGE-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU: 1.0000000000E+00"
       "-7.5000000000E-01"},
      {0.5, 10, 1.5, 4.0 / 3,
       "SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 1.0000000000E+01 "
       "1.3333333333E+00"},
      {0.5, 2, 1.5, 5.5,
       "SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 2.0000000000E+00 "
       "5.5000000000E+00"},
      {0.5, -2.5, 1.5, 1,
       "SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU:-2.5000000000E+00 "
       "1.0000000000E+00"},
      // the half-integer guard comes first
      {0.3, 10, 1.5, 1,
       "SetRUNGE-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU: 3.0000000000E-01 "
       "1.5000000000E+00"},
      // silent: |dJ| > 1, J = 0 to 0, one J whole and one half-whole
      {0, 1, 2, 1, ""},
      {0.5, 2, 2.5, 1.2, ""},
      {0, 0, 0, 0, ""},
      {1, 1, 1.5, 4.0 / 3, ""},
      {0, 0, 0.5, 2, ""},
      {0.5, 2, 0, 0, ""},
      {1.5, 4.0 / 3, 1, 1.5, ""},
      // a negative J leaves no sigma entry to normalise by
      {-0.5, 1, 0.5, 1, ""},
      {-0.5, 1, -0.5, 1, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << c.JL << " " << c.GL << " " << c.JU << " " << c.GU);
    notes_.Clear();
    TRunge p = Sentinel<TRunge>();
    EXPECT_FALSE(SetRUNGE(p, c.JL, c.GL, c.JU, c.GU, notes_));
    EXPECT_TRUE(Untouched(p));
    EXPECT_EQ(Lines(), *c.line ? ConsoleLine(c.line) : "");
  }
}

// The pi entry of M = 1 lies 1E-5 from the one at 0 without equal factors:
// it merges into the single line at 0, and the halves no longer agree.
TEST_F(SetRUNGENotes, NearCoincidenceWarnsAndGoesOn) {
  TRunge p;
  ASSERT_TRUE(SetRUNGE(p, 1, 1, 2, 1.00001, notes_));
  EXPECT_EQ(Lines(),
            ConsoleLine("SetRUNGE-W- НОРМИРОВКА НЕ СХОДИТСЯ НА "
                        "-3.0000000000E+01 ПРОЦЕНТОВ"));
  // The sigma lines at 1, 1.00001 and 1.00002 are one entry as well.
  ASSERT_EQ(p.NPI, 1);
  ASSERT_EQ(p.NCOMP, 2);
  EXPECT_EQ(p.Shift[0], 0);
  EXPECT_EQ(p.Shift[1], 1);
  // Before scaling: pi 4 + 3 (counted half at 0: 3.5), sigma 1/2 + 3/2 + 3.
  const double t = 3.5 + 5;
  EXPECT_NEAR(p.Inten[0], 7 / t / 2, 1e-15);
  EXPECT_NEAR(p.Inten[1], 5 / t / 2, 1e-15);
  double total = p.Inten[0];
  for (int i = 1; i < p.NCOMP; ++i) total += 2 * p.Inten[i];
  EXPECT_NEAR(total, 1, 1e-15);
}

// Neighbours closer than 1E-4 merge into the first of their run, which keeps
// its own shift: each is compared with the kept entry, not with its
// predecessor.
TEST_F(SetRUNGENotes, MergingKeepsTheFirstShift) {
  TRunge p;
  // pi at 1.5E-5 and 4.5E-5; sigma at 1.000045, 1.000015 and 0.999985.
  ASSERT_TRUE(SetRUNGE(p, 1.5, 1.00003, 1.5, 1, notes_));
  EXPECT_EQ(Lines(), "");
  ASSERT_EQ(p.NPI, 1);
  ASSERT_EQ(p.NCOMP, 2);
  EXPECT_NEAR(p.Shift[0], 1.5E-5, 1e-15);
  EXPECT_NEAR(p.Shift[1], 1.000045, 1e-12);
  // pi 1/4 + 9/4, sigma 3/4 + 1 + 3/4: equal halves, a quarter each.
  EXPECT_DOUBLE_EQ(p.Inten[0], 0.25);
  EXPECT_DOUBLE_EQ(p.Inten[1], 0.25);
}

TEST_F(SetRUNGENotes, LargestTransitionsFitAndLargerOnesAreRefused) {
  struct Case {
    double JL, JU;
    bool ok;
    int ncomp, npi;
  };
  const Case kCases[] = {
      {99, 99, true, 99 + 198, 99},     // M = 0 dropped
      {99, 100, true, 100 + 199, 100},  // 299: the capacity exactly
      {100, 99, true, 100 + 199, 100},
      {49.5, 49.5, true, 50 + 99, 50},
      {100, 100, false, 0, 0},          // 101 + 200
      {99.5, 100.5, false, 0, 0},       // 100 + 200
      {1e300, 1e300, false, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.JL << " " << c.JU);
    TRunge p = Sentinel<TRunge>();
    ASSERT_EQ(SetRUNGE(p, c.JL, 1.5, c.JU, 1.25, notes_), c.ok);
    if (!c.ok) {
      EXPECT_TRUE(Untouched(p));
      continue;
    }
    EXPECT_EQ(p.NCOMP, c.ncomp);
    EXPECT_EQ(p.NPI, c.npi);
    double total = 0;
    for (int i = 0; i < p.NCOMP; ++i) {
      total += (i < p.NPI && p.Shift[i] == 0 ? 1 : 2) * p.Inten[i];
    }
    EXPECT_NEAR(total, 1, 1e-12);
  }
  EXPECT_EQ(Lines(), "");
}

// Arguments no level makes: false or a defined result, never a hang.
TEST_F(SetRUNGENotes, NonFiniteArgumentsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double kArgs[][4] = {
      {nan, 1, 1, 1}, {1, 1, nan, 1},  {inf, 1, inf, 1}, {-inf, 1, 1, 1},
      {1, nan, 1, 1}, {1, 1, 1, nan},  {1, inf, 1, 1},   {1, 1, 2, -inf},
      {1e308, 1, 1e308, 1},
  };
  for (const auto& a : kArgs) {
    TRunge p = Sentinel<TRunge>();
    EXPECT_FALSE(SetRUNGE(p, a[0], a[1], a[2], a[3], notes_));
    EXPECT_TRUE(Untouched(p));
  }
  // A NaN factor lies outside [-2, 5] like any other: the range line.
  notes_.Clear();
  TRunge p;
  EXPECT_FALSE(SetRUNGE(p, 1, nan, 2, 1, notes_));
  EXPECT_EQ(Lines(), ConsoleLine("SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU:"
                                  "              NAN 1.0000000000E+00"));
}

// CheckRUNGE is SetRUNGE without the record: the same result and the same
// notes, for the guards, the normalisation warning, the capacity and the
// level pairs of small multiplicities (all pairs, so also those that fail).
TEST(CheckRUNGE, SameResultAndNotesAsSetRUNGE) {
  std::vector<std::array<double, 4>> args = {
      {1.25, 1, 2, 1},      {0.5, 10, 1.5, 4.0 / 3}, {0.5, -2.5, 1.5, 1},
      {0, 1, 2, 1},         {0, 0, 0, 0},            {-0.5, 1, 0.5, 1},
      {1, 1, 2, 1.00001},   {1.5, 1.00003, 1.5, 1},  {99, 1.5, 100, 1.25},
      {100, 1.5, 100, 1.25}, {1, std::numeric_limits<double>::quiet_NaN(), 2, 1},
  };
  const std::vector<Level> levels = LsLevels(1, 4, 0, 3);
  for (const Level& lo : levels) {
    for (const Level& up : levels) args.push_back({lo.J, lo.G, up.J, up.G});
  }
  for (const auto& a : args) {
    SCOPED_TRACE(::testing::Message()
                 << a[0] << " " << a[1] << " " << a[2] << " " << a[3]);
    PatternNotes set_notes, check_notes;
    TRunge p;
    const bool set = SetRUNGE(p, a[0], a[1], a[2], a[3], set_notes);
    EXPECT_EQ(CheckRUNGE(a[0], a[1], a[2], a[3], check_notes), set);
    EXPECT_EQ(NoteLines(check_notes), NoteLines(set_notes));
  }
}

// CheckRUNGE's verdict without the pattern, for factors 2E-4 apart or more,
// against SetRUNGE over every pair of J up to 102 (beyond all that ShapeFits
// lets through) and factor pairs at, just inside and far from that
// distance, with either sign of the difference and at the range's bounds.
TEST(CheckRUNGE, ApartFactorsAgreeWithSetRUNGEForEveryJ) {
  const std::array<double, 2> kFactors[] = {
      {1, 1.001},     {1.001, 1},       {-2, 5},        {5, -2},
      {1.5, 1.4990},  {1.5, 1.4991},    {2.0 / 3, 4.0 / 3}, {0, 1e-3},
      {1, 1.0000999}, {1.25, 1.25},     {4.999, 5},     {-2, -1.9995},
      {1, 1.0002},    {1.0002, 1},      {1, 1.00019},   {3, 3.0001001},
  };
  for (int twice_jl = 0; twice_jl <= 204; ++twice_jl) {
    for (int twice_ju = twice_jl - 3; twice_ju <= twice_jl + 3; ++twice_ju) {
      const double jl = twice_jl / 2.0, ju = twice_ju / 2.0;
      for (const auto& f : kFactors) {
        PatternNotes set_notes, check_notes;
        TRunge p;
        const bool set = SetRUNGE(p, jl, f[0], ju, f[1], set_notes);
        ASSERT_EQ(CheckRUNGE(jl, f[0], ju, f[1], check_notes), set)
            << jl << " " << f[0] << " " << ju << " " << f[1];
        ASSERT_EQ(NoteLines(check_notes), NoteLines(set_notes))
            << jl << " " << f[0] << " " << ju << " " << f[1];
      }
    }
  }
}

}  // namespace
}  // namespace zeeman
