// Properties of the real and the integer pattern over many transitions:
// every pair of LS levels with multiplicity up to 12 and L up to 8 whose J
// differ by at most 1, the largest levels a designation expresses, J up to
// 99 with factors of such levels, and pairs of one whole and one half-whole J.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "core/irunge.h"
#include "core/lande.h"
#include "core/runge.h"
#include "pattern_testing.h"
#include "support/levels.h"

namespace zeeman {
namespace {

struct Tally {
  int computed = 0;      // both routines true
  int refused = 0;       // both false: factors out of range, J = 0 to 0
  int mixed = 0;         // one whole and one half-whole J: both false, silent
  int coincident = 0;    // real pattern merged positions closer than 1E-4
  int warned = 0;        // normalisation warning of SetRUNGE
};

// The integer quotients merged as the real pattern merges neighbours closer
// than 1E-4, and normalised as it normalises.
struct Merged {
  int npi = 0, ncomp = 0;
  std::vector<double> shift, inten;
};

Merged MergeQuotients(const TIRunge& p) {
  std::vector<double> shift(p.NCOMP), inten(p.NCOMP);
  std::vector<bool> zero(p.NCOMP);
  for (int i = 0; i < p.NCOMP; ++i) {
    shift[i] = static_cast<double>(p.Shift[i]) / static_cast<double>(p.ShiftDen);
    // A negative ShiftDen turns the pi numerators into negative positions;
    // each pi entry stands for +position and -position alike.
    if (i < p.NPI) shift[i] = std::fabs(shift[i]);
    inten[i] = static_cast<double>(p.Inten[i]) / static_cast<double>(p.IntenDen);
    zero[i] = p.Shift[i] == 0;
  }
  Merged m;
  auto run = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      if (i > from && std::fabs(m.shift.back() - shift[i]) < 1E-4) {
        m.inten.back() += inten[i];
        continue;
      }
      m.shift.push_back(zero[i] ? 0.0 : shift[i]);
      m.inten.push_back(inten[i]);
    }
  };
  run(0, p.NPI);
  m.npi = static_cast<int>(m.shift.size());
  run(p.NPI, p.NCOMP);
  m.ncomp = static_cast<int>(m.shift.size());
  double pi = 0, sigma = 0;
  for (int i = 0; i < m.ncomp; ++i) {
    if (i >= m.npi) {
      sigma += m.inten[i];
    } else {
      pi += m.shift[i] == 0 ? m.inten[i] / 2 : m.inten[i];
    }
  }
  for (double& v : m.inten) v = v / (pi + sigma) / 2;
  return m;
}

// The integer pattern's own invariants.
void CheckInteger(const TIRunge& p, Real JL, Real JU, TFrac FL, TFrac FU) {
  ASSERT_GE(p.NPI, 1);
  ASSERT_GT(p.NCOMP, p.NPI);
  ASSERT_LE(p.NCOMP, kMaxEntries);
  ASSERT_GT(p.IntenDen, 0);
  std::int64_t pi_twice = 0, sigma_twice = 0;
  std::int64_t gs = p.ShiftDen, gi = p.IntenDen;
  for (int i = 0; i < p.NCOMP; ++i) {
    ASSERT_GT(p.Inten[i], 0) << i;
    if (i < p.NPI) {
      ASSERT_GE(p.Shift[i], 0) << i;
      if (i > 0) {
        ASSERT_GT(p.Shift[i], p.Shift[i - 1]) << i;
      }
      pi_twice += (p.Shift[i] == 0 ? 1 : 2) * p.Inten[i];
    } else {
      if (i > p.NPI) {
        ASSERT_NE(p.Shift[i], p.Shift[i - 1]) << i;
      }
      sigma_twice += 2 * p.Inten[i];
    }
    gs = std::gcd(gs, p.Shift[i]);
    gi = std::gcd(gi, p.Inten[i]);
  }
  // The halves are equal and the whole pattern sums to 1.
  EXPECT_EQ(pi_twice, sigma_twice);
  EXPECT_EQ(pi_twice + sigma_twice, p.IntenDen);
  // Both fractions in lowest terms.
  EXPECT_EQ(gs, 1);
  EXPECT_EQ(gi, 1);
  // Effective g: 1/2 (GL + GU) + 1/4 (GU - GL) (JU (JU+1) - JL (JL+1)).
  const Rational gL(FL.Num, FL.Den), gU(FU.Num, FU.Den);
  const Rational jl(static_cast<std::int64_t>(2 * JL), 2);
  const Rational ju(static_cast<std::int64_t>(2 * JU), 2);
  const Rational expected =
      Rational(1, 2) * (gL + gU) +
      Rational(1, 4) * (gU - gL) *
          (ju * (ju + Rational(1)) - jl * (jl + Rational(1)));
  TIRunge ordered = p;
  OrderSigma(ordered);
  if (ordered.NCOMP - ordered.NPI >= 2) {
    EXPECT_GE(ordered.Inten[ordered.NPI], ordered.Inten[ordered.NCOMP - 1]);
  }
  Real geff_ordered = 0, geff = 0;
  CalcGEff(ordered, geff_ordered);
  CalcGEff(p, geff);
  const double tol = 1e-12 * (1 + std::fabs(expected.ToDouble()));
  EXPECT_NEAR(geff_ordered, expected.ToDouble(), tol);
  EXPECT_NEAR(geff, expected.ToDouble(), tol);
}

// One transition through both routines.
void CheckPair(Real JL, Real GL, TFrac FL, Real JU, Real GU, TFrac FU,
               PatternNotes& notes, Tally& tally) {
  SCOPED_TRACE(::testing::Message() << "JL " << JL << " " << FL.Num << "/"
                                    << FL.Den << ", JU " << JU << " "
                                    << FU.Num << "/" << FU.Den);
  const bool mixed = std::fmod(JU - JL, 1.0) != 0;
  const bool in_range = GL >= -2 && GL <= 5 && GU >= -2 && GU <= 5;
  const bool expect = !mixed && in_range && !(JL == 0 && JU == 0);
  notes.Clear();
  TRunge real = Sentinel<TRunge>();
  TIRunge exact = Sentinel<TIRunge>();
  const bool real_ok = SetRUNGE(real, JL, GL, JU, GU, notes);
  const int after_real = notes.count;
  const bool exact_ok = SetIRUNGE(exact, JL, JU, FL, FU, notes);
  ASSERT_EQ(real_ok, expect);
  ASSERT_EQ(exact_ok, expect);
  if (!expect) {
    EXPECT_TRUE(Untouched(real));
    EXPECT_TRUE(Untouched(exact));
    // Only the range guard speaks (before the J difference is looked at),
    // once in each routine.
    EXPECT_EQ(notes.count, in_range ? 0 : 2);
    ++(mixed ? tally.mixed : tally.refused);
    return;
  }
  ++tally.computed;
  // The integer routine never warns for these transitions.
  EXPECT_EQ(notes.count, after_real);
  if (after_real > 0) ++tally.warned;
  CheckInteger(exact, JL, JU, FL, FU);

  double total = 0;
  for (int i = 0; i < real.NCOMP; ++i) {
    total += (i < real.NPI && real.Shift[i] == 0 ? 1 : 2) * real.Inten[i];
  }
  EXPECT_NEAR(total, 1, 1e-12);

  const Merged m = MergeQuotients(exact);
  if (m.ncomp != exact.NCOMP) ++tally.coincident;
  // Without a coincidence the merged quotients are the quotients themselves.
  ASSERT_EQ(real.NPI, m.npi);
  ASSERT_EQ(real.NCOMP, m.ncomp);
  for (int i = 0; i < real.NCOMP; ++i) {
    const double scale = 1 + std::fabs(m.shift[i]);
    if (m.ncomp == exact.NCOMP) {
      EXPECT_NEAR(real.Shift[i], m.shift[i], 1e-12 * scale) << i;
    } else {
      // A merged run keeps the position of its first entry.
      EXPECT_NEAR(real.Shift[i], m.shift[i], 1E-4) << i;
    }
    EXPECT_NEAR(real.Inten[i], m.inten[i], 1e-12) << i;
  }
  // The real halves agree unless a pi line merged into the one at 0.
  double pi = 0, sigma = 0;
  for (int i = 0; i < real.NCOMP; ++i) {
    if (i >= real.NPI) {
      sigma += real.Inten[i];
    } else {
      pi += real.Shift[i] == 0 ? real.Inten[i] / 2 : real.Inten[i];
    }
  }
  const bool halves_agree = std::fabs(pi / sigma - 1) <= 1E-4;
  EXPECT_EQ(after_real == 0, halves_agree);
  if (halves_agree && m.ncomp == exact.NCOMP) {
    EXPECT_NEAR(pi, 0.25, 1e-12);
  }
}

// Every pair of `levels` whose J differ by at most 1 through CheckPair, up
// to the first fatal failure.
Tally CheckNeighbourPairs(const std::vector<Level>& levels, PatternNotes& notes) {
  Tally t;
  for (const Level& lo : levels) {
    for (const Level& up : levels) {
      if (std::abs(up.twoJ - lo.twoJ) > 2) continue;
      CheckPair(lo.J, lo.G, lo.F, up.J, up.G, up.F, notes, t);
      if (::testing::Test::HasFatalFailure()) return t;
    }
  }
  return t;
}

using PatternProperty = NotesTest;

TEST_F(PatternProperty, AllPairsOfSmallLevels) {
  const Tally t = CheckNeighbourPairs(LsLevels(1, 12, 0, 8), notes_);
  if (HasFatalFailure()) return;
  EXPECT_EQ(t.computed, 41891);
  EXPECT_EQ(t.refused, 168);
  EXPECT_EQ(t.mixed, 28196);
  EXPECT_EQ(t.coincident, 0);
  EXPECT_EQ(t.warned, 0);
}

TEST_F(PatternProperty, LargestLevels) {
  const Tally t = CheckNeighbourPairs(LsLevels(96, 99, 6, 8), notes_);
  if (HasFatalFailure()) return;
  EXPECT_EQ(t.computed, 2972);
  // Factors closer than 1E-4 occur here: the real pattern merges what the
  // integer one keeps apart, and warns when a pi line joins the one at 0.
  EXPECT_EQ(t.coincident, 8);
  EXPECT_EQ(t.warned, 4);
}

// J up to 99 (the largest a designation writes) with the factors of real
// levels: the records fill up to their capacity.
TEST_F(PatternProperty, LargeJWithFactorsOfOtherLevels) {
  std::vector<Level> factors = LsLevels(96, 99, 8, 8);
  const std::vector<Level> small = LsLevels(1, 12, 0, 8);
  for (std::size_t i = 0; i < small.size(); i += 7) factors.push_back(small[i]);
  const int kTwoJ[] = {0, 1, 57, 114, 151, 196, 197, 198};
  Tally t;
  for (int twoJL : kTwoJ) {
    for (int d = -2; d <= 2; ++d) {
      const int twoJU = twoJL + d;
      if (twoJU < 0 || twoJU > 198) continue;
      for (std::size_t a = 0; a < factors.size(); a += 5) {
        for (std::size_t b = 0; b < factors.size(); b += 11) {
          const Level& lo = factors[a];
          const Level& up = factors[b];
          CheckPair(twoJL / 2.0, lo.G, lo.F, twoJU / 2.0, up.G, up.F, notes_, t);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
  EXPECT_EQ(t.computed, 7980);
  EXPECT_EQ(t.refused, 420);
  EXPECT_EQ(t.mixed, 5880);
}

// Arguments no designation makes (NaN, infinities, huge and tiny values,
// quarter steps, random bit patterns, extreme fractions): every routine
// returns, false leaves its output untouched, and a true record stays inside
// its arrays with positive intensities.  Run under the sanitizers this shows
// that no input reaches undefined behaviour.
TEST_F(PatternProperty, ArbitraryArgumentsStayDefined) {
  std::mt19937_64 rng(20240611);
  const double kSpecial[] = {
      0.0, -0.0, 0.5, 1, 1.5, 2, 5, -2, 5.0000001, -2.0000001, 10, 99, 99.5,
      100, 149.5, 150, -0.5, -1, 0.25, 1e-300, 4.9e-324, 1e300, -1e300,
      std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), 9007199254740993.0, 4503599627370497.5};
  const std::int64_t kSpecialInt[] = {
      0, 1, -1, 2, -2, 3, 7, 1000003, 1LL << 31, 1LL << 40, -(1LL << 53),
      std::numeric_limits<std::int64_t>::max(),
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::int64_t>::min() + 1};
  auto real = [&]() -> double {
    switch (rng() % 4) {
      case 0: return kSpecial[rng() % std::size(kSpecial)];
      case 1: return static_cast<double>(static_cast<int>(rng() % 420) - 20) / 2;
      case 2: return static_cast<double>(static_cast<int>(rng() % 40) - 10) / 4;
      default: {
        const std::uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
      }
    }
  };
  auto integer = [&]() -> std::int64_t {
    switch (rng() % 3) {
      case 0: return kSpecialInt[rng() % std::size(kSpecialInt)];
      case 1: return static_cast<std::int64_t>(rng() % 2001) - 1000;
      default: return static_cast<std::int64_t>(rng());
    }
  };
  int true_runge = 0, true_irunge = 0;
  for (int n = 0; n < 200000; ++n) {
    notes_.Clear();
    const double a = real(), b = real(), c = real(), d = real();
    // A refusal says why, and both routines refuse alike.
    const Result<Real> G = LandeG(a, b, c);
    const Result<TFrac> F = LandeFrac(a, b, c);
    EXPECT_EQ(G.ok(), F.ok());
    if (!G.ok()) {
      EXPECT_FALSE(G.error().reason.empty());
    }
    if (F.ok()) {
      EXPECT_NE(F->Den, 0);
    } else {
      EXPECT_FALSE(F.error().reason.empty());
    }
    (void)GCD(integer(), integer());

    TRunge r = Sentinel<TRunge>();
    if (SetRUNGE(r, a, b, c, d, notes_)) {
      ++true_runge;
      ASSERT_GE(r.NPI, 0);
      ASSERT_LE(r.NPI, r.NCOMP);
      ASSERT_LE(r.NCOMP, kMaxEntries);
      for (int i = 0; i < r.NCOMP; ++i) ASSERT_GT(r.Inten[i], 0);
    } else {
      ASSERT_TRUE(Untouched(r));
    }
    // Whole J half the time, so that the integer routine gets past its guards.
    const double jl = rng() % 2 ? a : std::round(std::fmod(a, 120.0));
    const double ju = rng() % 2 ? c : jl + static_cast<double>(rng() % 3) - 1;
    TIRunge p = Sentinel<TIRunge>();
    const TFrac lower{integer(), integer()}, upper{integer(), integer()};
    if (SetIRUNGE(p, jl, ju, lower, upper, notes_)) {
      ++true_irunge;
      ASSERT_GE(p.NPI, 0);
      ASSERT_LE(p.NPI, p.NCOMP);
      ASSERT_LE(p.NCOMP, kMaxEntries);
      ASSERT_GT(p.IntenDen, 0);
      ASSERT_NE(p.ShiftDen, 0);
      OrderSigma(p);
      Real geff = 0;
      CalcGEff(p, geff);
    } else {
      ASSERT_TRUE(Untouched(p));
    }
  }
  EXPECT_EQ(true_runge, 213);
  EXPECT_EQ(true_irunge, 2309);
}

}  // namespace
}  // namespace zeeman
