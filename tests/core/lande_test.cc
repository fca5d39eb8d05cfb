// Quantum-number check, Lande factors as Real and as reduced fractions, and
// Euclid's GCD with its signs.
#include "core/lande.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace zeeman {
namespace {

struct AcceptedLevel {
  const char* name;
  double J, L, S;
  std::int64_t num_before, den_before;  // the fraction before reduction
  std::int64_t gcd;                     // GCD(den_before, num_before)
  std::int64_t num, den;                // LandeFrac's result
};

// g is num/den; the sign of a negative g ends where the remainders put it.
const AcceptedLevel kAccepted[] = {
    {"2S1/2", 0.5, 0, 0.5, 12, 6, 6, 2, 1},
    {"2P1/2", 0.5, 1, 0.5, 4, 6, 2, 2, 3},
    {"2P3/2", 1.5, 1, 0.5, 40, 30, 10, 4, 3},
    {"1S0", 0, 0, 0, 0, 1, 1, 0, 1},
    {"3P0", 0, 1, 1, 0, 1, 1, 0, 1},
    {"1P1", 1, 1, 0, 4, 4, 4, 1, 1},
    {"3P1", 1, 1, 1, 6, 4, 2, 3, 2},
    {"3P2", 2, 1, 1, 18, 12, 6, 3, 2},
    {"2D3/2", 1.5, 2, 0.5, 24, 30, 6, 4, 5},
    {"2D5/2", 2.5, 2, 0.5, 84, 70, 14, 6, 5},
    {"3D1", 1, 2, 1, 2, 4, 2, 1, 2},
    {"4D1/2", 0.5, 2, 1.5, 0, 6, 6, 0, 1},
    {"6H5/2", 2.5, 5, 2.5, 20, 70, 10, 2, 7},
    {"6D1/2", 0.5, 2, 2.5, 20, 6, 2, 10, 3},
    {"6F1/2", 0.5, 3, 2.5, -4, 6, 2, -2, 3},
    {"7G1", 1, 4, 3, -2, 4, -2, 1, -2},
    {"8G1/2", 0.5, 4, 3.5, -8, 6, -2, 4, -3},
    {"8H3/2", 1.5, 5, 3.5, -12, 30, 6, -2, 5},
    {"9H1", 1, 5, 4, -4, 4, -4, 1, -1},
    {"9I2", 2, 6, 4, -4, 12, -4, 1, -3},
    {"5F1", 1, 3, 2, 0, 4, 4, 0, 1},
    {"6G3/2", 1.5, 4, 2.5, 0, 30, 30, 0, 1},
};

TEST(Lande, AcceptedLevels) {
  for (const AcceptedLevel& c : kAccepted) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(CheckJLS(c.J, c.L, c.S));
    EXPECT_TRUE(LevelProblem(c.J, c.L, c.S).ok());
    const Result<Real> G = LandeG(c.J, c.L, c.S);
    ASSERT_TRUE(G.ok());
    EXPECT_DOUBLE_EQ(*G, static_cast<double>(c.num) / static_cast<double>(c.den));
    EXPECT_EQ(GCD(c.den_before, c.num_before), c.gcd);
    const Result<TFrac> F = LandeFrac(c.J, c.L, c.S);
    ASSERT_TRUE(F.ok());
    EXPECT_EQ(F->Num, c.num);
    EXPECT_EQ(F->Den, c.den);
  }
}

TEST(Lande, EqualFactorsByDifferentRoutesAreEqualReals) {
  const Result<Real> g31 = LandeG(1, 1, 1), g32 = LandeG(2, 1, 1), g0 = LandeG(0, 1, 1);
  ASSERT_TRUE(g31.ok() && g32.ok() && g0.ok());
  EXPECT_EQ(*g31, 1.5);
  EXPECT_EQ(*g32, 1.5);
  EXPECT_EQ(*g0, 0.0);
}

// A refused level has no factor: both routines give LevelProblem's words,
// and a caller's factor kept with value_or stays as it was.
TEST(Lande, RejectedTriplesGiveTheirReason) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const char* kOutside = "J lies outside |L - S| ... L + S";
  const char* kKinds = "J and S are not both whole or both half-whole";
  const char* kLarge = "the quantum numbers are too large";
  struct Case {
    double J, L, S;
    const char* reason;
  };
  const Case kRejected[] = {
      {2.5, 1, 0.5, kOutside},   // L + S < J
      {0.5, 2, 0.5, kOutside},   // L - S > J
      {1, 1, 0.5, kKinds},       // J whole, S half-whole
      {3, 4, 4.5, kKinds},       // J whole, S half-whole
      {0.5, 0, -0.5, "the multiplicity is below 1"},  // L + S < J
      {-0.5, 0, 0.5, "J is negative"},                // J + L < S
      {0, 1, 0, kOutside},       // J = 0 needs L = S
      {1.25, 1, 1.25, kOutside}, // not half-whole
      {1, 1.5, 0.5, kKinds},     // L not whole
      {-1, -1, 0, "J is negative"},  // negative J and L
      {1, nan, 1, kOutside},
      {nan, 1, 1, kKinds},
      {1, 1, nan, kKinds},
      {inf, inf, inf, kLarge},
      {1e18, 1e18, 1e18, kLarge},  // beyond any level; integers would overflow
  };
  for (const Case& c : kRejected) {
    SCOPED_TRACE(::testing::Message() << c.J << " " << c.L << " " << c.S);
    EXPECT_FALSE(CheckJLS(c.J, c.L, c.S));
    EXPECT_EQ(LevelProblem(c.J, c.L, c.S).reason, c.reason);
    const Result<Real> G = LandeG(c.J, c.L, c.S);
    ASSERT_FALSE(G.ok());
    EXPECT_EQ(G.error().reason, c.reason);
    EXPECT_EQ(G.value_or(99), 99);
    const Result<TFrac> F = LandeFrac(c.J, c.L, c.S);
    ASSERT_FALSE(F.ok());
    EXPECT_EQ(F.error().reason, c.reason);
    const TFrac kept = F.value_or(TFrac{77, 78});
    EXPECT_EQ(kept.Num, 77);
    EXPECT_EQ(kept.Den, 78);
  }
}

TEST(GCD, SignFollowsTheRemainderChain) {
  const std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t a, b, gcd;
  };
  const Case kCases[] = {
      {6, 4, 2},         {4, -2, -2},       {6, -4, 2},
      {-5, 0, -5},       {0, 5, 5},         {0, 0, 0},
      {-6, 4, -2},       {-4, -6, -2},      {12, 6, 6},
      {-2, 4, -2},       {4, -4, -4},       {1, 1, 1},
      // wider than 16 bits: exact
      {3LL << 40, 5LL << 40, 1LL << 40},
      {-(7LL << 33), 3LL << 33, -(1LL << 33)},
      // the smallest 64-bit integer: no trap on its remainder by -1
      {kMin, -1, -1},    {-1, kMin, -1},    {kMin, 0, kMin},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(GCD(c.a, c.b), c.gcd) << "GCD(" << c.a << ", " << c.b << ")";
  }
}

// The same algorithm on 16-bit integers, as a reference for every level a
// designation can express; `wraps` tells that some step left the range.
struct Frac16 {
  bool wraps = false;
  std::int64_t num = 0, den = 1;
};

std::int64_t Fit16(std::int64_t v, bool& wraps) {
  if (v < -32768 || v > 32767) wraps = true;
  return static_cast<std::int16_t>(v);
}

Frac16 LandeFrac16(int twoJ, int twoL, int twoS) {
  Frac16 r;
  if (twoJ == 0) return r;
  const int k = twoJ % 2 == 0 ? 1 : 2;
  const std::int64_t j = twoJ * k / 2, l = twoL * k / 2, s = twoS * k / 2;
  bool& w = r.wraps;
  std::int64_t den = Fit16((j + k) * Fit16(2 * j, w), w);
  std::int64_t num = Fit16(Fit16(j + k, w) * j, w);
  num = Fit16(num - Fit16(Fit16(l + k, w) * l, w), w);
  num = Fit16(num + Fit16(Fit16(s + k, w) * s, w), w);
  num = Fit16(num + den, w);
  std::int64_t a = den, b = num;
  while (b != 0) {
    std::int64_t t = Fit16(a % b, w);
    a = b;
    b = t;
  }
  r.num = num / a;
  r.den = den / a;
  return r;
}

// Every accepted designation level: 16-bit results where 16 bits suffice,
// exact reduced fractions everywhere.
TEST(Lande, WideArithmeticMatches16BitAndIsExact) {
  int compared = 0, wrapped = 0;
  for (int m = 0; m <= 99; ++m) {
    const int twoS = m - 1;
    for (int l = 0; l <= 8; ++l) {
      for (int twoJ = 0; twoJ <= 2 * 99; ++twoJ) {
        if (twoJ > 99 && twoJ % 2 == 1) continue;  // n/2 with n <= 99
        const Real J = twoJ / 2.0, L = l, S = twoS / 2.0;
        if (!CheckJLS(J, L, S)) continue;
        const Result<TFrac> made_F = LandeFrac(J, L, S);
        const Result<Real> made_G = LandeG(J, L, S);
        ASSERT_TRUE(made_F.ok());
        ASSERT_TRUE(made_G.ok());
        const TFrac F = *made_F;
        const Real G = *made_G;
        const Frac16 ref = LandeFrac16(twoJ, 2 * l, twoS);
        if (ref.wraps) {
          ++wrapped;
        } else {
          ++compared;
          EXPECT_EQ(F.Num, ref.num) << m << " " << l << " " << twoJ;
          EXPECT_EQ(F.Den, ref.den) << m << " " << l << " " << twoJ;
        }
        // g = 1 + (J(J+1) + S(S+1) - L(L+1)) / (2J(J+1)), with doubled values.
        std::int64_t en = 1, ed = 1;
        if (twoJ > 0) {
          const std::int64_t j = twoJ, s = twoS, ll = 2 * l;
          ed = 2 * j * (j + 2);
          en = ed + j * (j + 2) + s * (s + 2) - ll * (ll + 2);
        } else {
          en = 0;
        }
        EXPECT_EQ(F.Num * ed, en * F.Den) << m << " " << l << " " << twoJ;
        EXPECT_EQ(std::gcd(F.Num, F.Den), 1) << m << " " << l << " " << twoJ;
        EXPECT_NEAR(G, static_cast<double>(F.Num) / F.Den, 1e-14);
      }
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(wrapped, 0);  // the exotic levels the 16-bit form cannot hold
}

}  // namespace
}  // namespace zeeman
