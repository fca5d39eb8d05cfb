// The integer Runge pattern: records of known transitions before and after
// OrderSigma, guards with their notes, capacity and wide numbers.
#include "core/irunge.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "pattern_testing.h"

namespace zeeman {
namespace {

using Ints = std::vector<std::int64_t>;

// One transition and the record expected for it. Entries 0 to npi - 1 are pi, those from npi to
// ncomp - 1 are sigma. Positions and intensities are integer numerators over one common
// denominator each, so they compare exactly.
struct IRungeCase {
  const char* name;
  double JL;
  TFrac lower;
  double JU;
  TFrac upper;
  int ncomp, npi;
  Ints shift;
  // Keeps the sign that comes out of the computation: "7G1-7F2 lower Den negative" expects -2,
  // with its numerators signed to match.
  std::int64_t shift_den;
  Ints inten;
  std::int64_t inten_den;
  // sigma entries after OrderSigma; empty when it leaves them as they are
  Ints ordered_shift, ordered_inten;
};

// Sodium D1 by hand: factors 2 and 2/3 put pi at (2 - 2/3) / 2 = 2/3 and sigma at (2 + 2/3) / 2 =
// 4/3, hence {2, 4} over 3. Equal factors make components coincide, and these are merged: 3P2-3P2
// has just one pi and one sigma entry.
const IRungeCase kRecords[] = {
    {"2S1/2-2P1/2 sodium D1", 0.5, {2, 1}, 0.5, {2, 3}, 2, 1,
     {2, 4}, 3, {1, 1}, 4, {}, {}},
    {"2S1/2-2P3/2 sodium D2", 0.5, {2, 1}, 1.5, {4, 3}, 3, 1,
     {1, 5, 3}, 3, {4, 1, 3}, 16, {3, 5}, {3, 1}},
    {"2P3/2-2S1/2 dJ=-1", 1.5, {4, 3}, 0.5, {2, 1}, 3, 1,
     {1, 3, 5}, 3, {4, 3, 1}, 16, {}, {}},
    {"3S1-3P1 dJ=0", 1, {2, 1}, 1, {3, 2}, 3, 1,
     {1, 4, 3}, 2, {2, 1, 1}, 8, {}, {}},
    {"3P1-3D1", 1, {3, 2}, 1, {1, 2}, 3, 1,
     {2, 3, 1}, 2, {2, 1, 1}, 8, {}, {}},
    {"1P1-1D2 normal triplet", 1, {1, 1}, 2, {1, 1}, 2, 1,
     {0, 1}, 1, {2, 1}, 4, {}, {}},
    {"3P2-3P2 equal factors", 2, {3, 2}, 2, {3, 2}, 2, 1,
     {0, 3}, 2, {2, 1}, 4, {}, {}},
    {"5D0-5F1 both factors 0", 0, {0, 1}, 1, {0, 1}, 2, 1,
     {0, 0}, 1, {2, 1}, 4, {}, {}},
    {"4P1/2-4D1/2 upper factor 0", 0.5, {8, 3}, 0.5, {0, 1}, 2, 1,
     {4, 4}, 3, {1, 1}, 4, {}, {}},
    {"6D1/2-6F1/2 negative upper factor", 0.5, {10, 3}, 0.5, {-2, 3}, 2, 1,
     {6, 4}, 3, {1, 1}, 4, {}, {}},
    {"6F1/2-6G3/2 negative lower factor", 0.5, {-2, 3}, 1.5, {0, 1}, 3, 1,
     {1, -1, 1}, 3, {4, 1, 3}, 16, {1, -1}, {3, 1}},
    {"6F1/2-6F1/2 equal negative factors", 0.5, {-2, 3}, 0.5, {-2, 3}, 2, 1,
     {0, -2}, 3, {2, 1}, 4, {}, {}},
    {"3P2-3D1 dJ=-1, pi at 0", 2, {3, 2}, 1, {1, 2}, 5, 2,
     {0, 2, 5, 3, 1}, 2, {8, 6, 6, 3, 1}, 40, {}, {}},
    {"3P2-3D3", 2, {3, 2}, 3, {4, 3}, 8, 3,
     {0, 1, 2, 10, 9, 8, 7, 6}, 6, {18, 16, 10, 1, 3, 6, 10, 15}, 140,
     {6, 7, 8, 9, 10}, {15, 10, 6, 3, 1}},
    {"7G1-7F2 lower Den negative", 1, {1, -2}, 2, {3, 2}, 5, 2,
     {0, 4, 1, -3, -7}, -2, {8, 6, 1, 3, 6}, 40, {-7, -3, 1}, {6, 3, 1}},
    {"bounds -2 and 5 pass", 0.5, {-2, 1}, 0.5, {5, 1}, 2, 1,
     {7, 3}, 2, {1, 1}, 4, {}, {}},
};

// The loop runs to p.NCOMP and indexes the expected lists without a bound of its own, so a caller
// must first assert that NCOMP equals their length.
void ExpectEntries(const TIRunge& p, const Ints& shift, const Ints& inten) {
  for (int i = 0; i < p.NCOMP; ++i) {
    EXPECT_EQ(p.Shift[i], shift[i]) << "shift " << i;
    EXPECT_EQ(p.Inten[i], inten[i]) << "inten " << i;
  }
}

TEST(SetIRUNGE, RecordsOfKnownTransitionsAndTheirSigmaOrder) {
  // One set of notes serves the whole table; the count at the end shows that no record caused a
  // message, the factors at the bounds -2 and 5 included.
  PatternNotes notes_;
  for (const IRungeCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    // Starting from a filled record rather than zeros makes a member that SetIRUNGE forgets to
    // write show up as a mismatch.
    TIRunge p = Sentinel<TIRunge>();
    ASSERT_TRUE(SetIRUNGE(p, c.JL, c.JU, c.lower, c.upper, notes_));
    ASSERT_EQ(p.NCOMP, c.ncomp);
    ASSERT_EQ(p.NPI, c.npi);
    EXPECT_EQ(p.ShiftDen, c.shift_den);
    EXPECT_EQ(p.IntenDen, c.inten_den);
    ExpectEntries(p, c.shift, c.inten);

    OrderSigma(p);
    Ints shift = c.shift, inten = c.inten;
    // The table gives only the sigma tail after ordering, so the pi head is kept and the tail
    // replaced. For sodium D2, {1, 5, 3} is cut to {1} and becomes {1, 3, 5}, with intensities {4,
    // 3, 1}.
    if (!c.ordered_shift.empty()) {
      shift.resize(c.npi);
      inten.resize(c.npi);
      shift.insert(shift.end(), c.ordered_shift.begin(), c.ordered_shift.end());
      inten.insert(inten.end(), c.ordered_inten.begin(), c.ordered_inten.end());
    }
    // Ordering may move sigma entries but not change the counts or denominators; the counts are
    // asserted again because ExpectEntries indexes by them.
    ASSERT_EQ(p.NCOMP, c.ncomp);
    ASSERT_EQ(p.NPI, c.npi);
    EXPECT_EQ(p.ShiftDen, c.shift_den);
    EXPECT_EQ(p.IntenDen, c.inten_den);
    ExpectEntries(p, shift, inten);
  }
  EXPECT_EQ(notes_.count, 0);
}

using SetIRUNGENotes = NotesTest;

TEST_F(SetIRUNGENotes, GuardLinesAndFalse) {
  struct Case {
    double JL, JU;
    TFrac lower, upper;
    const char* line;  // UTF-8, without the line end; "" for none
  };
  // Factors outside -2 to 5 are refused with a line: 11/2 is above, -7/3 = -2.33 below. In that
  // last line the minus sign takes the place of the space between the two numbers. The other
  // refusals print nothing, so only the false result tells the caller.
  const Case kCases[] = {
      {1.25, 2, {1, 1}, {1, 1},
       "SEZZ-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU: 1.2500000000E+00 2.0000000000E+00"},
      {0.5, 1.5, {10, 1}, {1, 1},
       "SetIRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 1.0000000000E+01 "
       "1.0000000000E+00"},
      {0.5, 1.5, {2, 1}, {-7, 3},
       "SetIRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 2.0000000000E+00"
       "-2.3333333333E+00"},
      {0.5, 1.5, {11, 2}, {1, 1},
       "SetIRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 5.5000000000E+00 "
       "1.0000000000E+00"},
      // the half-integer guard comes first
      {0.75, 1.5, {10, 1}, {1, 1},
       "SEZZ-F-ПЛОХОЕ СОЧЕТАНИЕ JL И JU: 7.5000000000E-01 1.5000000000E+00"},
      // silent: |dJ| > 1, J = 0 to 0, one J whole and one half-whole
      {0, 2, {0, 1}, {1, 1}, ""},
      {0, 0, {0, 1}, {0, 1}, ""},
      {1, 1.5, {3, 2}, {4, 3}, ""},
      {0, 0.5, {0, 1}, {2, 1}, ""},
      {0.5, 0, {2, 1}, {0, 1}, ""},
      {-0.5, 0.5, {1, 1}, {1, 1}, ""},
      // a zero denominator is no factor
      {0.5, 1.5, {2, 0}, {4, 3}, ""},
      {0.5, 1.5, {2, 1}, {0, 0}, ""},
      // capacity
      {100, 100, {3, 2}, {5, 4}, ""},
      {99.5, 100.5, {3, 2}, {5, 4}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.JL << " " << c.JU << " "
                                      << c.lower.Num << "/" << c.lower.Den
                                      << " " << c.upper.Num << "/"
                                      << c.upper.Den);
    // Cleared for each case so that Lines() shows this call's output alone.
    notes_.Clear();
    TIRunge p = Sentinel<TIRunge>();
    EXPECT_FALSE(SetIRUNGE(p, c.JL, c.JU, c.lower, c.upper, notes_));
    // A refusal must leave the caller's record as it was, not half filled.
    EXPECT_TRUE(Untouched(p));
    EXPECT_EQ(Lines(), *c.line ? ConsoleLine(c.line) : "");
  }
}

TEST_F(SetIRUNGENotes, LargestTransitionsFit) {
  struct Case {
    double JL, JU;
    int ncomp, npi;
  };
  // Counts are written as pi + sigma. For J = 99 to 100 there are 199 pi components, folded by
  // symmetry into 100 entries, and 199 sigma entries, 299 in total. The next step up, 100 to 100
  // or 99.5 to 100.5, would need 100 + 200 = 300 and is among the refused cases above.
  const Case kCases[] = {
      {99, 99, 99 + 198, 99},
      {99, 100, 100 + 199, 100},
      {100, 99, 100 + 199, 100},
      {49.5, 50.5, 50 + 100, 50},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.JL << " " << c.JU);
    TIRunge p;
    ASSERT_TRUE(SetIRUNGE(p, c.JL, c.JU, {3, 2}, {5, 4}, notes_));
    EXPECT_EQ(p.NCOMP, c.ncomp);
    EXPECT_EQ(p.NPI, c.npi);
    // Checks the normalisation without listing hundreds of entries. A sigma entry or a pi entry
    // away from 0 stands for two mirrored components and counts twice; a pi entry at 0 is its own
    // mirror and counts once. Sodium D2 gives 2 * 4 + 2 * 1 + 2 * 3 = 16, its IntenDen.
    std::int64_t twice = 0;
    for (int i = 0; i < p.NCOMP; ++i) {
      twice += (i < p.NPI && p.Shift[i] == 0 ? 1 : 2) * p.Inten[i];
    }
    EXPECT_EQ(twice, p.IntenDen);
  }
  EXPECT_EQ(Lines(), "");
}

// Fractions no level makes, so large that positions would leave 64 bits,
// are refused; the smallest 64-bit member never reaches a division.
TEST_F(SetIRUNGENotes, HugeFractionsAreRefusedWithoutOverflow) {
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    TFrac lower, upper;
  };
  // The values themselves lie within -2 to 5, kMax / kMax being simply 1, so it is the size of the
  // members that causes the refusal. That is why no line is expected, unlike for a factor out of
  // range.
  const Case kCases[] = {
      {{kMax, kMax}, {1, 1}},
      {{kMax / 2, kMax / 4}, {kMax / 3, kMax / 3 + 1}},
      {{kMin, kMin}, {1, 1}},
      {{1, -1}, {kMin, kMin}},
      {{-1, kMin}, {1, 1}},
      {{1LL << 40, 1LL << 40}, {(1LL << 40) + 1, (1LL << 40) - 1}},
  };
  for (const Case& c : kCases) {
    TIRunge p = Sentinel<TIRunge>();
    EXPECT_FALSE(SetIRUNGE(p, 1.5, 2.5, c.lower, c.upper, notes_));
    EXPECT_TRUE(Untouched(p));
  }
  EXPECT_EQ(Lines(), "");
}

// Members wider than 16 bits but well within 64 bits are computed exactly.
TEST_F(SetIRUNGENotes, WideFactorsAreExact) {
  TIRunge p;
  // 100001/70000 and 65537/50000, common denominator 350000.
  ASSERT_TRUE(SetIRUNGE(p, 0.5, 0.5, {100001, 70000}, {65537, 50000}, notes_));
  EXPECT_EQ(Lines(), "");
  ASSERT_EQ(p.NPI, 1);
  ASSERT_EQ(p.NCOMP, 2);
  // pi at |g_L - g_U| / 2, sigma at (g_L + g_U) / 2: numerators over
  // 2 * 350000, then reduced by their common 2.
  EXPECT_EQ(p.ShiftDen, 350000);
  // 500005 - 458759 = 41246 gives 20623 for pi, and 500005 + 458759 = 958764 gives 479382 for
  // sigma. Both sums are even, so halving loses nothing.
  EXPECT_EQ(p.Shift[0], (100001 * 5 - 65537 * 7) / 2);
  EXPECT_EQ(p.Shift[1], (100001 * 5 + 65537 * 7) / 2);
  EXPECT_EQ(p.IntenDen, 4);
}

TEST(OrderSigma, ReversesOnlyAWeakerFirstEntry) {
  struct Case {
    int npi;
    Ints shift, inten, ordered_shift;
  };
  // Only the two ends of the sigma part are compared: {1, 9, 9, 3} is reversed because 1 < 3,
  // whatever lies between. The pi entries stay in place even when they are weaker or stronger than
  // the sigma ones.
  const Case kCases[] = {
      {1, {0, 1, 2, 3}, {5, 1, 2, 3}, {0, 3, 2, 1}},
      {1, {0, 1, 2, 3, 4}, {5, 1, 9, 9, 3}, {0, 4, 3, 2, 1}},
      {1, {0, 1, 2, 3}, {5, 3, 2, 1}, {0, 1, 2, 3}},
      {1, {0, 1, 2}, {5, 2, 2}, {0, 1, 2}},  // equal ends: unchanged
      {2, {0, 1, 2}, {5, 6, 1}, {0, 1, 2}},  // one sigma entry
      {0, {4, 5}, {1, 2}, {5, 4}},           // no pi entry
      {2, {0, 1}, {1, 2}, {0, 1}},           // no sigma entry
  };
  for (const Case& c : kCases) {
    TIRunge p = Sentinel<TIRunge>();
    p.NPI = c.npi;
    p.NCOMP = static_cast<int>(c.shift.size());
    for (int i = 0; i < p.NCOMP; ++i) {
      p.Shift[i] = c.shift[i];
      p.Inten[i] = c.inten[i];
    }
    OrderSigma(p);
    // The positions in each case are consecutive numbers, so a position minus the first one is the
    // entry's original index, which finds the intensity that must have moved with it.
    for (int i = 0; i < p.NCOMP; ++i) {
      EXPECT_EQ(p.Shift[i], c.ordered_shift[i]) << i;
      // intensities travel with their positions
      EXPECT_EQ(p.Inten[i], c.inten[c.ordered_shift[i] - c.shift[0]]) << i;
    }
  }
}

TEST(OrderSigma, LeavesRecordsWithImpossibleCountsAlone) {
  // In turn: more entries than the arrays hold, a negative pi count, more pi entries than entries
  // in total, and a negative total. Reversing by such counts would reach outside the arrays.
  const int kCounts[][2] = {{0, kMaxEntries + 5}, {-3, 2}, {5, 2}, {0, -1}};
  for (const auto& n : kCounts) {
    TIRunge p = Sentinel<TIRunge>();
    p.NPI = n[0];
    p.NCOMP = n[1];
    OrderSigma(p);
    // A second record gets the same fill and counts but no call, so comparing the bytes reveals
    // any write by OrderSigma.
    TIRunge s = Sentinel<TIRunge>();
    s.NPI = n[0];
    s.NCOMP = n[1];
    EXPECT_EQ(std::memcmp(&p, &s, sizeof p), 0);
  }
}

// The ordered pattern through the rows against SetIRUNGE and OrderSigma:
// the same result, notes and record (untouched on false), for every pair
// of J up to 102 (beyond all that ShapeFits lets through), with a table of
// factor pairs (equal ones, which take SetIRUNGE itself; signs on either
// member; zero; the range's bounds and beyond; a zero denominator; members
// whose positions would leave 64 bits) and random fractions.  The rows are
// shared by all, as a thread's are.
TEST(SetOrderedIRUNGE, MatchesSetIRUNGEAndOrderSigma) {
  const std::int64_t kBig = std::int64_t{1} << 40;
  std::vector<std::array<TFrac, 2>> pairs = {
      {{{3, 2}, {3, 2}}},   {{{3, 2}, {-3, -2}}}, {{{2, 1}, {2, 3}}},
      {{{1, -2}, {3, 2}}},  {{{-2, 3}, {0, 1}}},  {{{0, 1}, {0, 1}}},
      {{{-2, 1}, {5, 1}}},  {{{5, 1}, {-2, 1}}},  {{{11, 2}, {1, 1}}},
      {{{1, 0}, {1, 1}}},   {{{kBig, kBig}, {kBig + 1, kBig}}},
      {{{kBig + 1, kBig}, {1, 1}}}, {{{589, 306}, {551, 272}}},
      {{{450, 323}, {114, 85}}},   {{{1, 1}, {10001, 10000}}},
  };
  // A fixed seed keeps the random fractions the same from run to run, so a failure can be
  // repeated.
  std::mt19937_64 rng(29);
  std::uniform_int_distribution<std::int64_t> num(-400, 1000), den(-300, 300);
  // Kept across the loops on purpose: a row left by one pair of J and wrongly used for another
  // would show as a mismatch.
  IRungeRows rows;
  // Counts the calls that report a row. Without it the test could pass with SetOrderedIRUNGE
  // merely falling back on SetIRUNGE each time.
  int from_rows = 0;
  for (int twice_jl = 0; twice_jl <= 204; ++twice_jl) {
    // Doubled values make half-integers exact. Steps up to 3 either way also bring in refused
    // pairs: odd steps mix whole and half-whole J, and near 0 the upper J turns negative.
    for (int twice_ju = twice_jl - 3; twice_ju <= twice_jl + 3; ++twice_ju) {
      std::vector<std::array<TFrac, 2>> cases = pairs;
      for (int i = 0; i < 6; ++i) {
        std::int64_t dl = den(rng), du = den(rng);
        if (dl == 0) dl = 1;
        if (du == 0) du = -1;
        // The remainder keeps the numerator's sign and holds the factor within -3 to 3: for a
        // denominator of -2, 1000 % 7 = 6 gives 6 / -2 = -3. Some factors thus fall below -2 and
        // exercise the range guard too.
        cases.push_back({{{num(rng) % (3 * (dl < 0 ? -dl : dl) + 1), dl},
                          {num(rng) % (3 * (du < 0 ? -du : du) + 1), du}}});
      }
      const double jl = twice_jl / 2.0, ju = twice_ju / 2.0;
      for (const auto& f : cases) {
        SCOPED_TRACE(::testing::Message() << jl << " " << f[0].Num << "/" << f[0].Den
                                          << " " << ju << " " << f[1].Num << "/"
                                          << f[1].Den);
        TIRunge want = Sentinel<TIRunge>(), got = Sentinel<TIRunge>();
        PatternNotes want_notes, got_notes;
        const bool ok = SetIRUNGE(want, jl, ju, f[0], f[1], want_notes);
        // On false the reference stays as filled, which is what the byte comparison below relies
        // on.
        if (ok) OrderSigma(want);
        const IRungeRow* row = nullptr;
        ASSERT_EQ(SetOrderedIRUNGE(got, jl, ju, f[0], f[1], rows, got_notes, row), ok);
        ASSERT_EQ(NoteLines(got_notes), NoteLines(want_notes));
        if (row != nullptr) ++from_rows;
        if (!ok) {
          ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0);
          continue;
        }
        // Compared member by member, since entries past NCOMP are not part of the result.
        ASSERT_EQ(got.NPI, want.NPI);
        ASSERT_EQ(got.NCOMP, want.NCOMP);
        ASSERT_EQ(got.ShiftDen, want.ShiftDen);
        ASSERT_EQ(got.IntenDen, want.IntenDen);
        for (int i = 0; i < want.NCOMP; ++i) {
          ASSERT_EQ(got.Shift[i], want.Shift[i]) << i;
          ASSERT_EQ(got.Inten[i], want.Inten[i]) << i;
        }
      }
    }
  }
  // Most of them took the short way.
  EXPECT_GT(from_rows, 5000);
}

}  // namespace
}  // namespace zeeman
