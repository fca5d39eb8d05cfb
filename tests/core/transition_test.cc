// One transition's record as the report is made from it: factors, whether
// each pattern was computed, the ordered exact pattern, the effective g and
// the notes, in the order the routines made them.
#include "core/transition.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <limits>
#include <cstdint>
#include <vector>

#include <string>

#include "pattern_testing.h"
#include "text/numfmt.h"
#include "support/levels.h"

namespace zeeman {
namespace {

struct Case {
  const char* name;
  Transition t;
  bool lower_ok, upper_ok, runge, exact;
  std::vector<std::int64_t> shift;  // ordered numerators, when exact
  std::int64_t shift_den;
  double geff;
  std::vector<NoteKind> notes;
};

const Case kCases[] = {
    {"2S1/2-2P3/2 sodium D2", {0.5, 0, 0.5, 1.5, 1, 0.5}, true, true, true, true,
     {1, 3, 5}, 3, 7.0 / 6, {}},
    {"2S3/2 has no factor", {1.5, 0, 0.5, 1.5, 1, 0.5}, false, true, false, false,
     {}, 0, 0, {NoteKind::kRungeBadFactors}},
    {"2S1/2-2D5/2 |dJ| = 2", {0.5, 0, 0.5, 2.5, 2, 0.5}, true, true, false, false,
     {}, 0, 0, {}},
    {"3P0-3P0 J = 0 to 0", {0, 1, 1, 0, 1, 1}, true, true, false, false, {}, 0, 0, {}},
    {"7G1 lower, factor -1/2 in range", {1, 4, 3, 2, 4, 3}, true, true, true, true,
     {}, 0, 0, {}},
};

TEST(ComputeTransition, RecordsAndNotes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TransitionRecord r;
    r.notes.Add(NoteKind::kIRungeNorm, 1);  // left from an earlier line
    ComputeTransition(c.t, r);
    EXPECT_EQ(r.lower.ok, c.lower_ok);
    EXPECT_EQ(r.upper.ok, c.upper_ok);
    if (!r.lower.ok) {
      EXPECT_EQ(r.lower.G, kNoFactor);
    }
    EXPECT_EQ(r.runge, c.runge);
    EXPECT_EQ(r.exact_ok, c.exact);
    ASSERT_EQ(r.notes.count, static_cast<int>(c.notes.size()));
    for (int i = 0; i < r.notes.count; ++i) EXPECT_EQ(r.notes.note[i].kind, c.notes[i]);
    if (!c.exact || c.shift.empty()) continue;
    ASSERT_EQ(r.exact.NCOMP, static_cast<int>(c.shift.size()));
    for (int i = 0; i < r.exact.NCOMP; ++i) EXPECT_EQ(r.exact.Shift[i], c.shift[i]);
    EXPECT_EQ(r.exact.ShiftDen, c.shift_den);
    EXPECT_NEAR(r.geff, c.geff, 1e-15);
  }
}

// The range note carries the values SetRUNGE was given: 10 stands for the
// factor that cannot be computed.
TEST(ComputeTransition, NoteOfALevelWithoutFactor) {
  TransitionRecord r;
  ComputeTransition({1.5, 0, 0.5, 1.5, 1, 0.5}, r);
  EXPECT_EQ(NoteLines(r.notes),
            ConsoleLine("SetRUNGE-W-ФАКТОРЫ ЛАНДЕ УРОВНЕЙ GL,GU: 1.0000000000E+01 "
                        "1.3333333333E+00"));
}

// The record through the rows is the record in full, field by field (the
// effective g to the bit, or as the report writes it where a row gave it), for every pair of levels of multiplicities 1 to
// 8, the pairs that fail included; and `row` is set just where the factors
// differ and the exact pattern was made.
TEST(ComputeTransition, WithRowsGivesTheSameRecord) {
  const std::vector<Level> levels = LsLevels(1, 8, 0, 8);
  PatternMemo memo;
  for (const Level& lo : levels) {
    for (const Level& up : levels) {
      if (up.twoJ > lo.twoJ + 2 || lo.twoJ > up.twoJ + 2) continue;
      const Transition t{lo.J, lo.L, lo.S, up.J, up.L, up.S};
      SCOPED_TRACE(::testing::Message() << lo.J << " " << lo.L << " " << lo.S << " - "
                                        << up.J << " " << up.L << " " << up.S);
      TransitionRecord want, got;
      ComputeTransition(t, want);
      ComputeTransition(t, got, memo);
      ASSERT_EQ(got.runge, want.runge);
      ASSERT_EQ(got.exact_ok, want.exact_ok);
      ASSERT_EQ(NoteLines(got.notes), NoteLines(want.notes));
      ASSERT_EQ(want.row, nullptr);
      if (!want.exact_ok) {
        ASSERT_EQ(got.row, nullptr);
        continue;
      }
      const bool differ = lo.F.Num * up.F.Den != up.F.Num * lo.F.Den;
      ASSERT_EQ(got.row != nullptr, differ);
      if (got.row == nullptr) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got.geff), std::bit_cast<std::uint64_t>(want.geff));
      } else {  // the value of GEffForThreeDecimals or CalcGEff's
        char a[kNumTextMax], b[kNumTextMax];
        ASSERT_EQ(std::string(a, FormatFixed(a, got.geff, 7, 3)),
                  std::string(b, FormatFixed(b, want.geff, 7, 3)));
      }
      ASSERT_EQ(got.exact.NCOMP, want.exact.NCOMP);
      ASSERT_EQ(got.exact.NPI, want.exact.NPI);
      ASSERT_EQ(got.exact.ShiftDen, want.exact.ShiftDen);
      ASSERT_EQ(got.exact.IntenDen, want.exact.IntenDen);
      for (int i = 0; i < want.exact.NCOMP; ++i) {
        ASSERT_EQ(got.exact.Shift[i], want.exact.Shift[i]) << i;
        ASSERT_EQ(got.exact.Inten[i], want.exact.Inten[i]) << i;
      }
    }
  }
}

// Every level of designations has a place of its own, and J, L, S beside
// them have none.
TEST(LevelPlace, OnePlacePerLevelOfDesignations) {
  std::vector<bool> taken(kLevelPlaces, false);
  for (const Level& v : LsLevels(1, 99, 0, 8)) {
    const int place = LevelPlace(v.J, v.L, v.S);
    ASSERT_GE(place, 0) << v.J << " " << v.L << " " << v.S;
    ASSERT_LT(place, kLevelPlaces);
    ASSERT_FALSE(taken[static_cast<std::size_t>(place)]) << v.J << " " << v.L << " " << v.S;
    taken[static_cast<std::size_t>(place)] = true;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& v : std::vector<std::array<double, 3>>{
           {3, 0, 1}, {0.5, 1, 1}, {1, 9, 1}, {1, 0.5, 0.5}, {50, 1, 49.5}, {-1, 1, 1},
           {1, -1, 0}, {1, 1, -1}, {nan, 1, 1}, {1, nan, 1}, {1, 1, nan}, {1e300, 1, 1},
           {1, 1, 1e300}, {2.25, 2, 0.5}}) {
    EXPECT_EQ(LevelPlace(v[0], v[1], v[2]), -1) << v[0] << " " << v[1] << " " << v[2];
  }
}

// The memo's factor is FactorOf's, the first time and the second, for
// every level of designations and for J, L, S beside them (J outside
// |L - S| ... L + S, a J that does not match S, L beyond 8 or not whole,
// 2S beyond 98, negative values, NaN), which it computes each time; a
// Prefetch of the level before changes none of it.
TEST(FactorMemo, GivesFactorOf) {
  std::vector<std::array<double, 3>> jls;
  for (const Level& v : LsLevels(1, 99, 0, 8)) jls.push_back({v.J, v.L, v.S});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& odd : std::vector<std::array<double, 3>>{
           {3, 0, 1}, {0.5, 1, 1}, {1, 9, 1}, {1, 9, 0}, {1, 0.5, 0.5}, {50, 1, 49.5},
           {49, 0, 49}, {-1, 1, 1}, {1, -1, 0}, {1, 1, -1}, {nan, 1, 1}, {1, nan, 1},
           {1, 1, nan}, {1e300, 1, 1}}) {
    jls.push_back(odd);
  }
  FactorMemo memo;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& v : jls) {
      SCOPED_TRACE(::testing::Message() << v[0] << " " << v[1] << " " << v[2]);
      const LevelFactor want = FactorOf(v[0], v[1], v[2]);
      memo.Prefetch(v[0], v[1], v[2]);
      const LevelFactor got = memo.Of(v[0], v[1], v[2]);
      ASSERT_EQ(got.ok, want.ok);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(got.G), std::bit_cast<std::uint64_t>(want.G));
      if (!want.ok) continue;
      ASSERT_EQ(got.F.Num, want.F.Num);
      ASSERT_EQ(got.F.Den, want.F.Den);
    }
  }
}

}  // namespace
}  // namespace zeeman
