// The exact export values: rationals and their nearest doubles, the check
// values of g_eff and G, a sweep of both against their closed formulas and
// the moments of the components, the strengths against 3j symbols from the
// Racah formula, and the components merged like the report against its
// integer Runge pattern for every LS transition up to multiplicity 10, L 8.
#include "core/components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/irunge.h"
#include "core/lande.h"
#include "core/rational.h"
#include "core/runge.h"

namespace zeeman {
namespace {

Rat R(std::int64_t n, std::int64_t d = 1) {
  const Result<Rat> r = MakeRat(n, d);
  EXPECT_TRUE(r.ok());
  return r.value_or(Rat{});
}

TEST(Rational, LowestTermsAndText) {
  EXPECT_EQ(RatText(R(8, 6)), "4/3");
  EXPECT_EQ(RatText(R(1, -2)), "-1/2");
  EXPECT_EQ(RatText(R(-4, -2)), "2");
  EXPECT_EQ(RatText(R(0, -5)), "0");
  // Halves of every 64-bit number, the smallest and largest included.
  EXPECT_EQ(RatHalves(3), (Rat{3, 2}));
  EXPECT_EQ(RatHalves(-4), (Rat{-2, 1}));
  EXPECT_EQ(RatHalves(INT64_MIN), (Rat{INT64_MIN / 2, 1}));
  EXPECT_EQ(RatHalves(INT64_MAX), (Rat{INT64_MAX, 2}));
}

// Results that do not fit come back as Errors that say why.
// Lowest terms against std::gcd: members of every size up to 64 bits (the
// binary gcd's shifts), with common powers of two and odd factors, zero,
// one and the largest members.
TEST(Rational, LowestTermsAgainstStdGcd) {
  std::mt19937_64 rng(64);
  const auto check = [](std::int64_t n, std::int64_t d) {
    const Result<Rat> r = MakeRat(n, d);
    ASSERT_TRUE(r.ok());
    const std::int64_t g = std::gcd(n, d);
    EXPECT_EQ(*r, (Rat{(d < 0 ? -1 : 1) * (n / g), (d < 0 ? -1 : 1) * (d / g)}))
        << n << "/" << d;
  };
  const std::int64_t edges[] = {1, 2, 3, 6, 1 << 20, 3 << 20, 999999937, INT64_MAX,
                                INT64_MAX - 1, (std::int64_t{1} << 62) + 3};
  for (const std::int64_t a : edges) {
    for (const std::int64_t b : edges) {
      check(a, b);
      check(-a, b);
      check(a, -b);
    }
    check(0, a);
  }
  for (int i = 0; i < 20000; ++i) {
    const int bits = 1 + i % 62;
    const std::int64_t f = static_cast<std::int64_t>(rng() >> (64 - (1 + i % 20)));
    const std::int64_t a = static_cast<std::int64_t>(rng() >> (64 - bits)) + 1;
    const std::int64_t b = static_cast<std::int64_t>(rng() >> (64 - bits)) + 1;
    check(a, b);
    if (f > 0 && a <= INT64_MAX / f && b <= INT64_MAX / f) check(a * f, -(b * f));
  }
}

TEST(Rational, FailuresAreErrors) {
  const char* kRange = "the value leaves the 64-bit range";
  const char* kZero = "division by zero";
  struct Case {
    const char* what;
    Result<Rat> r;
    const char* reason;
  } cases[] = {
      {"1/0", MakeRat(1, 0), kZero},
      {"4 INT64_MAX / 3", MakeRat(static_cast<__int128>(INT64_MAX) * 4, 3), kRange},
      {"1 / 0", RatDiv(R(1), R(0)), kZero},
      {"INT64_MAX + 1", RatAdd(R(INT64_MAX), R(1)), kRange},
      {"-INT64_MAX - 2", RatSub(R(-INT64_MAX), R(2)), kRange},
      {"INT64_MAX * 2", RatMul(R(INT64_MAX), R(2)), kRange},
      {"1/INT64_MAX / 2", RatDiv(R(1, INT64_MAX), R(2)), kRange},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.r.ok()) << c.what;
    EXPECT_EQ(c.r.error().reason, c.reason) << c.what;
  }
  // The same operations inside the range.
  EXPECT_EQ(*RatAdd(R(INT64_MAX - 1), R(1)), R(INT64_MAX));
  EXPECT_EQ(*RatMul(R(INT64_MAX, 2), R(2)), R(INT64_MAX));
  EXPECT_EQ(*RatDiv(R(1, 3), R(-2, 3)), R(-1, 2));
}

TEST(Rational, NearestDouble) {
  // Below 2^53 both members are exact doubles and the division rounds once.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t n = static_cast<std::int64_t>(rng() >> 11) - (1LL << 52);
    const std::int64_t d = static_cast<std::int64_t>(rng() >> (11 + rng() % 50)) + 1;
    const Rat r = R(n, d);
    EXPECT_EQ(RatToDouble(r), static_cast<double>(r.num) / static_cast<double>(r.den))
        << n << "/" << d;
  }
  // Beyond it: ties to even, and a remainder breaks a tie upward.
  EXPECT_EQ(RatToDouble(R((1LL << 53) + 1)), 9007199254740992.0);
  EXPECT_EQ(RatToDouble(R((1LL << 53) + 3)), 9007199254740996.0);
  EXPECT_EQ(RatToDouble(R((1LL << 54) + 2 + 1, 2)), 9007199254740994.0);
  EXPECT_EQ(RatToDouble(R(1, (1LL << 62) + 1)), std::ldexp(1.0, -62));
  EXPECT_EQ(RatToDouble(R(-1, 3)), -1.0 / 3.0);
  EXPECT_EQ(RatToDouble(R(INT64_MAX, 1)), 9223372036854775808.0);
}

ExactLevel Level(double J, double L, double S) {
  Result<ExactLevel> l = MakeExactLevel(J, L, S);
  EXPECT_TRUE(l.ok()) << J << " " << L << " " << S;
  return l.ok() ? std::move(*l) : ExactLevel{};
}

struct CheckValue {
  const char* name;
  double JL, LL, SL, JU, LU, SU;
  Rat g_eff, G;
};

TEST(EffectiveFactors, CheckValues) {
  const CheckValue kCases[] = {
      {"Na D1 2S1/2-2P1/2", 0.5, 0, 0.5, 0.5, 1, 0.5, {4, 3}, {4, 3}},
      {"Na D2 2S1/2-2P3/2", 0.5, 0, 0.5, 1.5, 1, 0.5, {7, 6}, {4, 3}},
      {"Ca II 8542 2D5/2-2P3/2", 2.5, 2, 0.5, 1.5, 1, 0.5, {11, 10}, {452, 375}},
      {"Fe I 6302 5P1-5D0", 1, 1, 2, 0, 2, 2, {5, 2}, {25, 4}},
  };
  for (const CheckValue& c : kCases) {
    const ExactLevel lo = Level(c.JL, c.LL, c.SL), up = Level(c.JU, c.LU, c.SU);
    const Result<BigRat> g_eff = EffectiveG(lo, up), G = SecondOrderG(lo, up);
    ASSERT_TRUE(g_eff.ok()) << c.name;
    ASSERT_TRUE(G.ok()) << c.name;
    EXPECT_EQ(RatText(*g_eff), RatText(c.g_eff)) << c.name;
    EXPECT_EQ(RatText(*G), RatText(c.G)) << c.name;
  }
}

// Every level up to multiplicity 10 and L = 8 (J, L, S).
struct Q {
  double J, L, S;
};

std::vector<Q> AllLevels() {
  std::vector<Q> levels;
  for (int mult = 1; mult <= 10; ++mult) {
    const double S = (mult - 1) / 2.0;
    for (int L = 0; L <= 8; ++L) {
      for (double J = std::fabs(L - S); J <= L + S; J += 1) levels.push_back({J, double(L), S});
    }
  }
  return levels;
}

bool LinePossible(const Q& a, const Q& b) {
  const double d = b.J - a.J;
  return (d == -1 || d == 0 || d == 1) && !(a.J == 0 && b.J == 0);
}

double LandeReal(const Q& q) {
  if (q.J == 0) return 0;
  return 1.5 + (q.S * (q.S + 1) - q.L * (q.L + 1)) / (2 * q.J * (q.J + 1));
}

// A result that must fit.
Rat Fits(const Result<Rat>& r) {
  EXPECT_TRUE(r.ok());
  return r.value_or(Rat{});
}
Rat Sum(Rat a, Rat b) { return Fits(RatAdd(a, b)); }
Rat Prod(Rat a, Rat b) { return Fits(RatMul(a, b)); }

// The components of a transition that has them.
std::vector<ZeemanComponent> Components(const ExactLevel& lo, const ExactLevel& up) {
  Result<std::vector<ZeemanComponent>> c = ZeemanComponents(lo, up);
  EXPECT_TRUE(c.ok());
  return c.ok() ? std::move(*c) : std::vector<ZeemanComponent>{};
}

// g_eff is the mean shift of the dM = +1 group, G its mean squared shift less
// that of the pi group; and both agree with the closed formulas evaluated
// in floating point from the Lande formula.
TEST(EffectiveFactors, SweepAgainstMomentsAndClosedFormulas) {
  const std::vector<Q> levels = AllLevels();
  int checked = 0;
  for (const Q& a : levels) {
    for (const Q& b : levels) {
      if (!LinePossible(a, b)) continue;
      const ExactLevel lo = Level(a.J, a.L, a.S), up = Level(b.J, b.L, b.S);
      Result<std::vector<ZeemanComponent>> made = ZeemanComponents(lo, up);
      ASSERT_TRUE(made.ok());
      const std::vector<ZeemanComponent> comps = std::move(*made);
      const Result<BigRat> g_eff_made = EffectiveG(lo, up), G_made = SecondOrderG(lo, up);
      ASSERT_TRUE(g_eff_made.ok());
      ASSERT_TRUE(G_made.ok());
      const BigRat g_eff = *g_eff_made, G = *G_made;
      BigRat first, second_sigma, second_pi;
      Rat group[3] = {{0, 1}, {0, 1}, {0, 1}};
      for (const ZeemanComponent& c : comps) {
        group[c.dM + 1] = Sum(group[c.dM + 1], c.strength);
        const BigRat s2 = c.strength * c.shift * c.shift;
        if (c.dM == 1) {
          first = first + c.strength * c.shift;
          second_sigma = second_sigma + s2;
        } else if (c.dM == 0) {
          second_pi = second_pi + s2;
        }
      }
      for (const Rat& g : group) ASSERT_EQ(RatText(g), "1");
      const BigRat moment = second_sigma - second_pi;
      ASSERT_EQ(RatText(g_eff), RatText(first)) << a.J << " " << b.J;
      ASSERT_EQ(RatText(G), RatText(moment)) << a.J << " " << b.J;

      const double gl = LandeReal(a), gu = LandeReal(b);
      const double cl = a.J * (a.J + 1), cu = b.J * (b.J + 1);
      const double geff_f = 0.5 * (gl + gu) + 0.25 * (gl - gu) * (cl - cu);
      const double s = cu + cl, d = cu - cl;
      const double G_f = geff_f * geff_f - (gu - gl) * (gu - gl) * (16 * s - 7 * d * d - 4) / 80;
      EXPECT_NEAR(RatToDouble(g_eff), geff_f, 1e-12 * (1 + std::fabs(geff_f)));
      EXPECT_NEAR(RatToDouble(G), G_f, 1e-9 * (1 + std::fabs(G_f)));
      ++checked;
    }
  }
  EXPECT_GT(checked, 10000);
}

// The squared 3j symbol (j1 j2 j3; m1 m2 m3) by the Racah formula.
long double ThreeJSquared(double j1, double j2, double j3, double m1, double m2, double m3) {
  if (m1 + m2 + m3 != 0) return 0;
  auto f = [](double x) { return std::tgamma(static_cast<long double>(x) + 1); };
  const long double delta = f(j1 + j2 - j3) * f(j1 - j2 + j3) * f(-j1 + j2 + j3) / f(j1 + j2 + j3 + 1);
  const long double outer =
      f(j1 + m1) * f(j1 - m1) * f(j2 + m2) * f(j2 - m2) * f(j3 + m3) * f(j3 - m3);
  long double sum = 0;
  for (int k = 0; k <= 40; ++k) {
    const double a[5] = {j3 - j2 + k + m1, j3 - j1 + k - m2, j1 + j2 - j3 - k, j1 - k - m1,
                         j2 - k + m2};
    bool ok = true;
    for (double x : a) ok = ok && x >= 0;
    if (!ok) continue;
    long double den = f(k);
    for (double x : a) den *= f(x);
    sum += (k % 2 == 0 ? 1 : -1) / den;
  }
  return delta * outer * sum * sum;
}

TEST(ZeemanComponents, StrengthsAreNormalisedSquared3jSymbols) {
  for (const Q& a : AllLevels()) {
    for (const Q& b : AllLevels()) {
      if (a.J > 4 || b.J > 4 || !LinePossible(a, b) || a.S != b.S || a.L != b.L) continue;
      const ExactLevel lo = Level(a.J, a.L, a.S), up = Level(b.J, b.L, b.S);
      const std::vector<ZeemanComponent> comps = Components(lo, up);
      long double total[3] = {0, 0, 0};
      for (double ml = -a.J; ml <= a.J; ml += 1) {
        for (int q = -1; q <= 1; ++q) {
          if (std::fabs(ml + q) <= b.J) total[q + 1] += ThreeJSquared(a.J, 1, b.J, ml, q, -(ml + q));
        }
      }
      int nonzero = 0;
      for (double ml = -a.J; ml <= a.J; ml += 1) {
        for (int q = -1; q <= 1; ++q) {
          if (std::fabs(ml + q) > b.J) continue;
          const long double w = ThreeJSquared(a.J, 1, b.J, ml, q, -(ml + q)) / total[q + 1];
          if (w < 1e-15L) continue;
          ++nonzero;
          bool found = false;
          for (const ZeemanComponent& c : comps) {
            if (c.dM == q && RatToDouble(c.Ml) == ml) {
              found = true;
              EXPECT_NEAR(RatToDouble(c.strength), static_cast<double>(w), 1e-12);
              EXPECT_EQ(RatToDouble(c.Mu), ml + q);
            }
          }
          EXPECT_TRUE(found) << a.J << " " << b.J << " " << ml << " " << q;
        }
      }
      EXPECT_EQ(static_cast<std::size_t>(nonzero), comps.size());
    }
  }
}

// One merged entry: position and intensity as exact values.
struct Entry {
  Rat shift, inten;
};

// The components merged as the report merges them: pi lines at +p and -p
// into one entry at p >= 0 carrying half the group's share (a quarter for
// the sigma group of dM = +1), in the report's order.
void MergeLikeReport(const std::vector<ZeemanComponent>& comps, std::vector<Entry>& pi,
                     std::vector<Entry>& sigma) {
  std::vector<ZeemanComponent> sp, ss;
  for (const ZeemanComponent& c : comps) {
    if (c.dM == 0 && RatSign(c.shift) >= 0) sp.push_back(c);
    if (c.dM == 1) ss.push_back(c);
  }
  // Pi: by shift (they come so); sigma: by Ml upward.
  std::sort(ss.begin(), ss.end(), [](const ZeemanComponent& x, const ZeemanComponent& y) {
    return RatLess(x.Ml, y.Ml);
  });
  auto merge = [](const std::vector<ZeemanComponent>& in, Rat share, std::vector<Entry>& out) {
    for (const ZeemanComponent& c : in) {
      const Rat part = Prod(c.strength, share);
      if (!out.empty() && out.back().shift == c.shift) {
        out.back().inten = Sum(out.back().inten, part);
      } else {
        out.push_back({c.shift.small(), part});  // within 64 bits at gs = 2
      }
    }
  };
  merge(sp, Rat{1, 2}, pi);
  merge(ss, Rat{1, 4}, sigma);
  if (sigma.size() > 1 && RatLess(sigma.front().inten, sigma.back().inten)) {
    std::reverse(sigma.begin(), sigma.end());
  }
}

std::int64_t LcmOfDens(const std::vector<Entry>& a, const std::vector<Entry>& b, bool shifts) {
  std::int64_t l = 1;
  for (const auto* v : {&a, &b}) {
    for (const Entry& e : *v) l = std::lcm(l, shifts ? e.shift.den : e.inten.den);
  }
  return l;
}

TEST(ZeemanComponents, MergedLikeTheReportGiveItsRungePattern) {
  PatternNotes notes;
  static TRunge real;
  static TIRunge exact;
  int compared = 0;
  const std::vector<Q> levels = AllLevels();
  for (const Q& a : levels) {
    for (const Q& b : levels) {
      if (!LinePossible(a, b)) continue;
      const Result<Real> GL = LandeG(a.J, a.L, a.S), GU = LandeG(b.J, b.L, b.S);
      const Result<TFrac> FL = LandeFrac(a.J, a.L, a.S), FU = LandeFrac(b.J, b.L, b.S);
      ASSERT_TRUE(GL.ok() && GU.ok() && FL.ok() && FU.ok());
      if (!SetRUNGE(real, a.J, *GL, b.J, *GU, notes)) continue;  // factors out of range
      ASSERT_TRUE(SetIRUNGE(exact, a.J, b.J, *FL, *FU, notes));
      OrderSigma(exact);
      const ExactLevel lo = Level(a.J, a.L, a.S), up = Level(b.J, b.L, b.S);
      const std::vector<ZeemanComponent> comps = Components(lo, up);
      std::vector<Entry> pi, sigma;
      MergeLikeReport(comps, pi, sigma);
      const std::string what = std::to_string(a.J) + "," + std::to_string(a.L) + "," +
                               std::to_string(a.S) + " - " + std::to_string(b.J) + "," +
                               std::to_string(b.L) + "," + std::to_string(b.S);
      ASSERT_EQ(exact.NPI, static_cast<int>(pi.size())) << what;
      ASSERT_EQ(exact.NCOMP, static_cast<int>(pi.size() + sigma.size())) << what;
      EXPECT_EQ(std::llabs(exact.ShiftDen), LcmOfDens(pi, sigma, true)) << what;
      EXPECT_EQ(exact.IntenDen, LcmOfDens(pi, sigma, false)) << what;
      for (int i = 0; i < exact.NCOMP; ++i) {
        const Entry& e = i < exact.NPI ? pi[i] : sigma[i - exact.NPI];
        // A pi entry stands for the lines at + and - its position, and its
        // numerator is never negative: over a negative denominator (7G1)
        // the report's quotient is the negative one of the pair.
        Rat shift = R(exact.Shift[i], exact.ShiftDen);
        if (i < exact.NPI && exact.ShiftDen < 0) shift.num = -shift.num;
        EXPECT_EQ(RatText(shift), RatText(e.shift)) << what << " #" << i;
        EXPECT_EQ(RatText(R(exact.Inten[i], exact.IntenDen)), RatText(e.inten)) << what << " #" << i;
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000);
}

TEST(ZeemanComponents, NoPatternWhereTheJForbidIt) {
  struct Case {
    Q lo, up;
    const char* problem;
  };
  const Case kCases[] = {
      {{0.5, 0, 0.5}, {2.5, 2, 0.5}, "J changes by more than 1"},
      {{0, 1, 1}, {0, 1, 1}, "J = 0 to J = 0 has no line"},
      {{1, 1, 1}, {0.5, 1, 0.5}, "one J is whole and the other half-whole"},
      {{1, 1, 0.5}, {1, 1, 1}, "the lower level does not exist in LS coupling"},
      {{1, 1, 1}, {4, 2, 1}, "the upper level does not exist in LS coupling"},
      {{1, 1, 0.5}, {4, 2, 1}, "neither level exists in LS coupling"},
  };
  for (const Case& c : kCases) {
    const ExactLevel lo = Level(c.lo.J, c.lo.L, c.lo.S), up = Level(c.up.J, c.up.L, c.up.S);
    EXPECT_EQ(TransitionProblem(lo, up).reason, c.problem);
    // Each value says the same.
    const Result<std::vector<ZeemanComponent>> comps = ZeemanComponents(lo, up);
    const Result<BigRat> g_eff = EffectiveG(lo, up), G = SecondOrderG(lo, up);
    ASSERT_FALSE(comps.ok());
    ASSERT_FALSE(g_eff.ok());
    ASSERT_FALSE(G.ok());
    EXPECT_EQ(comps.error().reason, c.problem);
    EXPECT_EQ(g_eff.error().reason, c.problem);
    EXPECT_EQ(G.error().reason, c.problem);
  }
  const ExactLevel lo = Level(0.5, 0, 0.5), up = Level(1.5, 1, 0.5);
  EXPECT_TRUE(TransitionProblem(lo, up).ok());
}

// Factors whose values leave 64 bits stay exact: g = 2^62 + 1 on the lower
// and 2^62 + 3 on the upper level of 2S1/2-2P3/2 make shifts, g_eff and G
// far beyond them (the texts are those of exact integer arithmetic).
TEST(ZeemanComponents, ValuesBeyond64BitsStayExact) {
  ExactLevel lo = Level(0.5, 0, 0.5), up = Level(1.5, 1, 0.5);
  lo.g = Rat{(std::int64_t{1} << 62) + 1, 1};
  up.g = Rat{(std::int64_t{1} << 62) + 3, 1};
  const Result<std::vector<ZeemanComponent>> comps = ZeemanComponents(lo, up);
  ASSERT_TRUE(comps.ok());
  // The last sigma+ component, Ml = 1/2 -> Mu = 3/2: 3/2 gu - 1/2 gl.
  const ZeemanComponent& last = comps->back();
  EXPECT_EQ(RatText(last.Mu), "3/2");
  EXPECT_EQ(RatText(last.shift), "4611686018427387908");
  EXPECT_EQ(RatText(comps->front().shift), "-4611686018427387908");
  const Result<BigRat> g_eff = EffectiveG(lo, up), G = SecondOrderG(lo, up);
  ASSERT_TRUE(g_eff.ok());
  ASSERT_TRUE(G.ok());
  EXPECT_EQ(RatText(*g_eff), "9223372036854775815/2");
  EXPECT_EQ(RatText(*G), "21267647932558653998742715093477228556");
}

// The level check gives a reason exactly where CheckJLS refuses, and the
// factor is the report's fraction.
// The fast paths of ZeemanComponents (integers, no sorting), EffectiveG and
// SecondOrderG (closed forms) against the step-by-step references: every pair of J up to 7 with |dJ| <= 1, over a
// table of factors (zero, negative, equal, lower above upper, beyond the
// report's range, large numerators and denominators at the fast bounds),
// then random factors and J up to 40.
void ExpectSameComponents(Rat jl, BigRat gl, Rat ju, BigRat gu) {
  ExactLevel lo{jl, Rat{}, Rat{}, gl, {}}, up{ju, Rat{}, Rat{}, gu, {}};
  const Result<std::vector<ZeemanComponent>> fast = ZeemanComponents(lo, up);
  const Result<std::vector<ZeemanComponent>> ref = ZeemanComponentsReference(lo, up);
  const std::string where = RatText(jl) + " " + RatText(gl) + " -> " + RatText(ju) + " " +
                            RatText(gu);
  ASSERT_EQ(fast.ok(), ref.ok()) << where;
  if (!ref.ok()) {
    EXPECT_EQ(fast.error().reason, ref.error().reason) << where;
    return;
  }
  const Result<BigRat> g_eff = EffectiveG(lo, up), g_eff_ref = EffectiveGReference(lo, up);
  const Result<BigRat> G = SecondOrderG(lo, up), G_ref = SecondOrderGReference(lo, up);
  ASSERT_TRUE(g_eff.ok() && g_eff_ref.ok() && G.ok() && G_ref.ok()) << where;
  EXPECT_TRUE(*g_eff == *g_eff_ref && g_eff->fits() == g_eff_ref->fits())
      << where << ": g_eff " << RatText(*g_eff) << " " << RatText(*g_eff_ref);
  EXPECT_TRUE(*G == *G_ref && G->fits() == G_ref->fits())
      << where << ": G " << RatText(*G) << " " << RatText(*G_ref);
  ASSERT_EQ(fast->size(), ref->size()) << where;
  for (std::size_t i = 0; i < ref->size(); ++i) {
    const ZeemanComponent &a = (*fast)[i], &b = (*ref)[i];
    EXPECT_TRUE(a.Ml == b.Ml && a.Mu == b.Mu && a.dM == b.dM && a.shift == b.shift &&
                a.shift.fits() == b.shift.fits() && a.strength == b.strength)
        << where << " component " << i << ": " << RatText(a.shift) << " " << RatText(b.shift)
        << " " << RatText(a.strength) << " " << RatText(b.strength);
  }
}

TEST(ZeemanComponents, FastPathAgreesWithTheReference) {
  const Rat factors[] = {R(0),          R(2),           R(4, 3),        R(-1, 2),
                         R(7, 6),       R(2002, 1001),  R(3, 2),        R(1, 3),
                         R(-8, 5),      R(11, 9),       R(2147483647, 2147483646),
                         R(-2147483647, 3), R(1, 2147483647), R(1000000007, 999999937),
                         R(65535, 65534), R(-65535, 3), R(65536, 65535), R(1, 65535)};
  for (std::int64_t jl2 = 0; jl2 <= 14; ++jl2) {
    for (std::int64_t ju2 = std::max<std::int64_t>(0, jl2 - 2); ju2 <= jl2 + 2; ju2 += 2) {
      for (const Rat gl : factors) {
        for (const Rat gu : factors) ExpectSameComponents(RatHalves(jl2), gl, RatHalves(ju2), gu);
      }
    }
  }
  // Beyond the fast bounds the reference is taken: the same either way.
  ExpectSameComponents(R(1), R(4294967297, 3), R(2), R(5, 4));
  ExpectSameComponents(R(1, 2), BigRat::Of(static_cast<__int128>(1) << 80, 3), R(3, 2), R(2));
  ExpectSameComponents(R(8191, 2), R(65535, 65533), R(8189, 2), R(-65533, 65535));
  ExpectSameComponents(R(4095), R(65535, 65533), R(4096), R(-65533, 65535));
  std::mt19937_64 rng(29);
  std::uniform_int_distribution<std::int64_t> num(-5000, 5000), den(1, 5000), j2(0, 80);
  for (int i = 0; i < 3000; ++i) {
    const std::int64_t a = j2(rng), b = std::max<std::int64_t>(0, a + 2 * (i % 3) - 2);
    ExpectSameComponents(RatHalves(a), R(num(rng), den(rng)), RatHalves(b), R(num(rng), den(rng)));
  }
}

TEST(ExactLevel, ProblemExactlyWhereCheckJLSRefuses) {
  for (int j2 = -3; j2 <= 25; ++j2) {
    for (int l = 0; l <= 8; ++l) {
      for (int s2 = -1; s2 <= 12; ++s2) {
        const double J = j2 / 2.0, S = s2 / 2.0;
        ExactLevel lvl = Level(J, l, S);
        EXPECT_EQ(lvl.problem.ok(), CheckJLS(J, l, S)) << J << " " << l << " " << S;
        EXPECT_EQ(lvl.problem.reason, LevelProblem(J, l, S).reason);
        const Result<TFrac> f = LandeFrac(J, l, S);
        if (lvl.problem.ok() && f.ok()) {
          EXPECT_EQ(RatText(lvl.g), RatText(R(f->Num, f->Den)));
        }
      }
    }
  }
  EXPECT_EQ(Level(0.5, 0, -0.5).problem.reason, "the multiplicity is below 1");
  EXPECT_EQ(Level(-0.5, 0, 0.5).problem.reason, "J is negative");
  EXPECT_EQ(Level(1, 1, 0.5).problem.reason, "J and S are not both whole or both half-whole");
  EXPECT_EQ(Level(2.5, 1, 0.5).problem.reason, "J lies outside |L - S| ... L + S");
}

// Values no designation gives are no level at all.
TEST(ExactLevel, OnlyWholeOrHalfWholeValuesWithinTheDomain) {
  struct Case {
    double J, L, S;
    const char* reason;
  } cases[] = {
      {0.25, 0, 0.5, "the quantum numbers are not whole or half-whole"},
      {0.5, 1.1, 0.5, "the quantum numbers are not whole or half-whole"},
      {1e9, 0, 0.5, "the quantum numbers are too large"},
      {0.5, 0, std::nan(""), "the quantum numbers are too large"},
  };
  for (const Case& c : cases) {
    const Result<ExactLevel> l = MakeExactLevel(c.J, c.L, c.S);
    ASSERT_FALSE(l.ok()) << c.J << " " << c.L << " " << c.S;
    EXPECT_EQ(l.error().reason, c.reason);
  }
}

}  // namespace
}  // namespace zeeman
