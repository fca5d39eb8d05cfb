// The integer pattern against the physics of LS transitions: every Zeeman
// component and its strength from Wigner 3j symbols, computed here with the
// Racah formula in exact rationals, independently of the pattern code.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/irunge.h"
#include "core/lande.h"
#include "pattern_testing.h"

namespace zeeman {
namespace {

// Gives 1 for a negative n as well, so callers must rule out negative arguments themselves. The
// largest factorial that fits the type is 33!.
__int128 Factorial(int n) {
  __int128 f = 1;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

// The square of the 3j symbol (j1 j2 j3; m1 m2 m3), all arguments doubled.
Rational ThreeJSquared(int j1, int j2, int j3, int m1, int m2, int m3) {
  // The selection rules come before any factorial: projections sum to zero, the triangle rule
  // holds, the sum of the j is whole, and each m is within its j and differs from it by a whole
  // number. Otherwise halving would truncate an odd argument and a negative one would count as 1
  // instead of removing the term.
  if (m1 + m2 + m3 != 0) return 0;
  if (j3 > j1 + j2 || j3 < (j1 > j2 ? j1 - j2 : j2 - j1)) return 0;
  if ((j1 + j2 + j3) % 2 != 0) return 0;
  const int js[] = {j1, j2, j3}, ms[] = {m1, m2, m3};
  for (int i = 0; i < 3; ++i) {
    if (ms[i] > js[i] || ms[i] < -js[i] || (js[i] - ms[i]) % 2 != 0) return 0;
  }
  // Halved arguments of the factorials, all whole now.
  auto F = [](int twice) { return Factorial(twice / 2); };
  // The + 2 is the + 1 of (j1 + j2 + j3 + 1)! in doubled form.
  const Rational delta(F(j1 + j2 - j3) * F(j1 - j2 + j3) * F(-j1 + j2 + j3),
                       F(j1 + j2 + j3 + 2));
  const Rational prod(F(j1 + m1) * F(j1 - m1) * F(j2 + m2) * F(j2 - m2) *
                          F(j3 + m3) * F(j3 - m3),
                      1);
  Rational sum = 0;
  // t is doubled like the arguments, hence the step of 2. The upper bound is generous; terms with
  // a negative factorial argument are skipped below.
  for (int t = 0; t <= 2 * (j1 + j2 + j3); t += 2) {
    const int args[] = {t, j3 - j2 + t + m1, j3 - j1 + t - m2,
                        j1 + j2 - j3 - t, j1 - t - m1, j2 - t + m2};
    bool valid = true;
    for (int a : args) valid = valid && a >= 0;
    if (!valid) continue;
    __int128 den = 1;
    for (int a : args) den *= F(a);
    sum = sum + Rational((t / 2) % 2 == 0 ? 1 : -1, den);
  }
  // The overall sign of the symbol is left out because only the square is returned. For (1, 1, 2;
  // 1, -1, 0) delta is 1/3! = 1/6, prod is 1 and only t = 0 contributes, with 1, which gives 1/6.
  return delta * prod * sum * sum;
}

TEST(ThreeJ, KnownValues) {
  // (1/2 1/2 1; 1/2 -1/2 0)^2 = 1/6, (1 1 1; 1 -1 0)^2 = 1/6,
  // (1 1 0; 1 -1 0)^2 = 1/3, (2 1 1; 0 0 0)^2 = 2/15, (1 1 1; 0 0 0) = 0.
  EXPECT_EQ(ThreeJSquared(1, 1, 2, 1, -1, 0), Rational(1, 6));
  EXPECT_EQ(ThreeJSquared(2, 2, 2, 2, -2, 0), Rational(1, 6));
  EXPECT_EQ(ThreeJSquared(2, 2, 0, 2, -2, 0), Rational(1, 3));
  EXPECT_EQ(ThreeJSquared(4, 2, 2, 0, 0, 0), Rational(2, 15));
  // This zero passes every selection rule and comes from the sum itself: the terms at t = 0 and t
  // = 2 are +1 and -1.
  EXPECT_EQ(ThreeJSquared(2, 2, 2, 0, 0, 0), Rational(0));
  // Orthogonality: the sum over m1, m2 for fixed m3 is 1/(2 j3 + 1).
  Rational total = 0;
  // Values of m1 that push m2 outside -2 to 2 contribute zero; -3, -1 and 1 remain. With j3 = 7/2
  // the sum is 1/8.
  for (int m1 = -5; m1 <= 5; m1 += 2) {
    total = total + ThreeJSquared(5, 2, 7, m1, -m1 - 1, 1);
  }
  EXPECT_EQ(total, Rational(1, 8));
}

struct Level {
  int mult, l, twoJ;
};

// Lines of one kind, position to summed intensity.
using LineMap = std::map<Rational, Rational>;

// Components at the same exact position add up, as unresolved lines do. Zero intensities must not
// create a key, or the map comparison would see a line that does not exist.
void Add(LineMap& m, Rational at, Rational inten) {
  if (inten == Rational(0)) return;
  m[at] = m[at] + inten;
}

TEST(PatternPhysics, ComponentsAreThoseOfThe3jSymbols) {
  struct Case {
    const char* name;
    Level lower, upper;
  };
  const Case kCases[] = {
      {"2S1/2-2P1/2", {2, 0, 1}, {2, 1, 1}},
      {"2S1/2-2P3/2", {2, 0, 1}, {2, 1, 3}},
      {"2P3/2-2D5/2", {2, 1, 3}, {2, 2, 5}},
      {"2D5/2-2P3/2", {2, 2, 5}, {2, 1, 3}},
      {"3P2-3D3", {3, 1, 4}, {3, 2, 6}},
      {"3P1-3D1", {3, 1, 2}, {3, 2, 2}},
      {"3P2-3D1", {3, 1, 4}, {3, 2, 2}},
      {"3P1-3S1", {3, 1, 2}, {3, 0, 2}},
      {"1P1-1D2", {1, 1, 2}, {1, 2, 4}},
      {"5D0-5F1", {5, 2, 0}, {5, 3, 2}},
      {"4D7/2-4F9/2", {4, 2, 7}, {4, 3, 9}},
      {"6F1/2-6G3/2", {6, 3, 1}, {6, 4, 3}},
      {"7G1-7F2", {7, 4, 2}, {7, 3, 4}},
      {"5F3-5F3", {5, 3, 6}, {5, 3, 6}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Level& lo = c.lower;
    const Level& up = c.upper;
    const Real JL = lo.twoJ / 2.0, JU = up.twoJ / 2.0;
    const Result<TFrac> made_FL = LandeFrac(JL, lo.l, (lo.mult - 1) / 2.0);
    const Result<TFrac> made_FU = LandeFrac(JU, up.l, (up.mult - 1) / 2.0);
    ASSERT_TRUE(made_FL.ok());
    ASSERT_TRUE(made_FU.ok());
    const TFrac FL = *made_FL, FU = *made_FU;
    TIRunge p;
    PatternNotes notes;
    ASSERT_TRUE(SetIRUNGE(p, JL, JU, FL, FU, notes));
    OrderSigma(p);

    const Rational gL = LandeExact(lo.twoJ, 2 * lo.l, lo.mult - 1);
    const Rational gU = LandeExact(up.twoJ, 2 * up.l, up.mult - 1);
    // The squared symbols of one polarisation sum to 1/3 over mL, so the factors 3/2 and 3/4 give
    // pi a total of 1/2 and this one sigma side 1/4. The mirrored sigma side supplies the last 1/4
    // of the whole pattern.
    LineMap pi_expected, sigma_expected;
    for (int mL = -lo.twoJ; mL <= lo.twoJ; mL += 2) {
      const Rational ML(mL, 2);
      // pi: MU = ML; sigma of the record's polarisation: MU = ML - 1.
      Add(pi_expected, (gU - gL) * ML,
          Rational(3, 2) * ThreeJSquared(lo.twoJ, 2, up.twoJ, mL, 0, -mL));
      // MU may fall outside the upper level; the symbol is then zero and Add drops the component.
      const Rational MU = ML - Rational(1);
      Add(sigma_expected, gL * ML - gU * MU,
          Rational(3, 4) *
              ThreeJSquared(lo.twoJ, 2, up.twoJ, mL, -2, -(mL - 2)));
    }
    LineMap pi_record, sigma_record;
    for (int i = 0; i < p.NCOMP; ++i) {
      const Rational at(p.Shift[i], p.ShiftDen);
      const Rational inten(p.Inten[i], p.IntenDen);
      if (i >= p.NPI) {
        Add(sigma_record, at, inten);
      } else if (at == Rational(0)) {
        Add(pi_record, at, inten);
      } else {
        // A pi entry away from 0 stands for two lines, at +position and -position, each with the
        // full stored intensity; one at 0 is a single line and must not be doubled. For
        // 2S1/2-2P1/2 the one entry at 2/3 with 1/4 becomes the expected lines at -2/3 and +2/3.
        Add(pi_record, at, inten);
        Add(pi_record, Rational(0) - at, inten);
      }
    }
    // Equality of the maps rules out missing and extra lines alike, but says nothing about the
    // order of the entries.
    EXPECT_EQ(pi_record, pi_expected);
    EXPECT_EQ(sigma_record, sigma_expected);
  }
}

}  // namespace
}  // namespace zeeman
