// Exact Lande factors in the four coupling schemes: hand-worked levels,
// agreement with the LS factor of the report, the steps that cannot add up,
// the parsing of gs, and the g-sum rule across the schemes.
#include "core/coupling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/lande.h"

namespace zeeman {
namespace {

// Reduces through MakeRat. A fraction it refuses marks the test as failed, yet a default Rat still
// comes back so that table initialisers can finish.
Rat Q(std::int64_t num, std::int64_t den = 1) {
  const Result<Rat> r = MakeRat(num, den);
  EXPECT_TRUE(r.ok());
  return r.value_or(Rat{});
}

// In this scheme L1 and S1 carry the total L and S of the term. The field L stays at its default,
// as only the LK builder sets it.
CoupledLevel Ls(Rat L, Rat S, Rat J) {
  CoupledLevel v;
  v.coupling = Coupling::kLS;
  v.L1 = L;
  v.S1 = S;
  v.J = J;
  return v;
}

// The steps run L1 + S1 -> J1, J1 + l -> K, K + 1/2 -> J. The outer electron's spin 1/2 is implied
// and has no argument.
CoupledLevel Jk(Rat L1, Rat S1, Rat J1, Rat l, Rat K, Rat J) {
  CoupledLevel v;
  v.coupling = Coupling::kJK;
  v.L1 = L1;
  v.S1 = S1;
  v.J1 = J1;
  v.l = l;
  v.K = K;
  v.J = J;
  return v;
}

// The steps run L1 + l -> L, L + S1 -> K, K + 1/2 -> J, so the parent's spin enters only at the
// second step.
CoupledLevel Lk(Rat L1, Rat S1, Rat l, Rat L, Rat K, Rat J) {
  CoupledLevel v;
  v.coupling = Coupling::kLK;
  v.L1 = L1;
  v.S1 = S1;
  v.l = l;
  v.L = L;
  v.K = K;
  v.J = J;
  return v;
}

// The steps run L1 + S1 -> j1, l + 1/2 -> j2, j1 + j2 -> J. The argument j1 is stored in the field
// J1, which the JK scheme uses too.
CoupledLevel Jj(Rat L1, Rat S1, Rat j1, Rat l, Rat j2, Rat J) {
  CoupledLevel v;
  v.coupling = Coupling::kJJ;
  v.L1 = L1;
  v.S1 = S1;
  v.J1 = j1;
  v.l = l;
  v.j2 = j2;
  v.J = J;
  return v;
}

struct Worked {
  const char* name;
  CoupledLevel level;
  Rat g;  // with gs = 2
};

// Each worked by hand through its steps.
TEST(LevelG, HandWorkedLevels) {
  const Rat h = Q(1, 2);
  // When a step takes the largest sum, g is the mean of the two factors weighted by their momenta.
  // For 2[5/2]3 that gives K = (4/3 * 3/2 + 1 * 1) / (5/2) = 6/5, then J = (6/5 * 5/2 + 2 * 1/2) /
  // 3 = 4/3.
  const Worked cases[] = {
      {"2P3/2", Ls(Q(1), h, Q(3, 2)), Q(4, 3)},
      {"5D0", Ls(Q(2), Q(2), Q(0)), Q(0)},
      {"7G1 (negative)", Ls(Q(4), Q(3), Q(1)), Q(-1, 2)},
      // p5(2P3/2) p 2[5/2]: J1 4/3, K 6/5, then J = 3 and 2.
      {"p5p 2[5/2]3", Jk(Q(1), h, Q(3, 2), Q(1), Q(5, 2), Q(3)), Q(4, 3)},
      {"p5p 2[5/2]2", Jk(Q(1), h, Q(3, 2), Q(1), Q(5, 2), Q(2)), Q(16, 15)},
      // d(2D3/2) g 3/2[9/2]: J1 4/5, K 478/495.
      {"d g 3/2[9/2]5", Jk(Q(2), h, Q(3, 2), Q(4), Q(9, 2), Q(5)), Q(294, 275)},
      {"d g 3/2[9/2]4", Jk(Q(2), h, Q(3, 2), Q(4), Q(9, 2), Q(4)), Q(194, 225)},
      // p2(3P) f, L = F, K = 3: K 13/12.
      {"p2(3P)f F 2[3]7/2", Lk(Q(1), Q(1), Q(3), Q(3), Q(3), Q(7, 2)), Q(17, 14)},
      {"p2(3P)f F 2[3]5/2", Lk(Q(1), Q(1), Q(3), Q(3), Q(3), Q(5, 2)), Q(20, 21)},
      // f7(8S7/2) p3/2: j1 2, j2 4/3.
      {"f7(8S)p (7/2,3/2)5", Jj(Q(0), Q(7, 2), Q(7, 2), Q(1), Q(3, 2), Q(5)), Q(9, 5)},
      // d9(2D3/2) s1/2: j1 4/5, j2 2.
      {"d9s (3/2,1/2)2", Jj(Q(2), h, Q(3, 2), Q(0), h, Q(2)), Q(11, 10)},
      // p(2P3/2) d5/2: j1 4/3, j2 6/5.
      {"p d (3/2,5/2)4", Jj(Q(1), h, Q(3, 2), Q(2), Q(5, 2), Q(4)), Q(5, 4)},
  };
  for (const Worked& c : cases) {
    Rat g;
    const Error e = LevelG(c.level, kGsDirac, g);
    ASSERT_TRUE(e.ok()) << c.name << ": " << e.reason;
    EXPECT_EQ(RatText(g), RatText(c.g)) << c.name;
    GParts parts;
    ASSERT_TRUE(LevelParts(c.level, parts).ok());
    // At gs = 1 orbital and spin momentum count alike, so the two coefficients of a level with J >
    // 0 must add up to 1, as 2/3 + 1/3 does for 2P3/2. With J = 0 both vanish. This catches an
    // error in one part that gs = 2 might hide.
    const Result<Rat> sum = RatAdd(parts.orbital, parts.spin);
    ASSERT_TRUE(sum.ok());
    EXPECT_EQ(RatText(*sum), c.level.J.num == 0 ? "0" : "1") << c.name;
  }
}

// With gs = 2 the LS factor is the one the report prints, for every level
// LandeFrac accepts (and none other) in a grid of J, L, S.
TEST(LevelG, LsAgreesWithTheReportsFactor) {
  // S and J run in halves and are not filtered, so the grid also holds combinations that cannot
  // exist, such as L = 0, S = 1/2, J = 1.
  for (int twoS = 0; twoS <= 12; ++twoS) {
    for (int L = 0; L <= 8; ++L) {
      for (int twoJ = 0; twoJ <= 24; ++twoJ) {
        const Rat S = RatHalves(twoS), J = RatHalves(twoJ);
        Rat g;
        const Error e = LevelG(Ls(Q(L), S, J), kGsDirac, g);
        const Result<TFrac> f = LandeFrac(twoJ / 2.0, L, twoS / 2.0);
        // The two verdicts are compared before the refused cases are skipped. In the other order,
        // a level accepted by LevelG alone would go unnoticed.
        ASSERT_EQ(e.ok(), f.ok()) << twoJ << " " << L << " " << twoS << ": " << e.reason;
        if (!f.ok()) continue;
        const Result<Rat> expected = MakeRat(f->Num, f->Den);
        ASSERT_TRUE(expected.ok());
        EXPECT_EQ(g, *expected) << twoJ << " " << L << " " << twoS;
      }
    }
  }
}

TEST(LevelG, TheMeasuredGsStaysExact) {
  Rat gs;
  // 2.00231930436 is 200231930436 / 10^11, and dividing both members by 4 gives this fraction. No
  // double is involved.
  ASSERT_TRUE(ParseGs("2.00231930436", gs).ok());
  EXPECT_EQ(RatText(gs), "50057982609/25000000000");
  Rat g;
  ASSERT_TRUE(LevelG(Ls(Q(0), Q(1, 2), Q(1, 2)), gs, g).ok());
  // An S level with J = 1/2 has only spin, so its factor must be gs itself, digit for digit.
  EXPECT_EQ(g, gs);
  // p5p 2[5/2]3 = 2/3 + gs/3 as well (worked through the three steps).
  ASSERT_TRUE(LevelG(Jk(Q(1), Q(1, 2), Q(3, 2), Q(1), Q(5, 2), Q(3)), gs, g).ok());
  // Over the common denominator 75000000000, 2/3 is 50000000000 and gs/3 is 50057982609, which add
  // up to this numerator.
  EXPECT_EQ(RatText(g), "100057982609/75000000000");
}

struct Refused {
  const char* name;
  CoupledLevel level;
  const char* reason;
};

TEST(LevelG, StepsThatDoNotAddUpSayWhich) {
  const Rat h = Q(1, 2);
  // Each level breaks exactly one step and the others add up, so the reason must name that step.
  // The reason lists the values allowed there. A long list is cut to its first two and its last:
  // 12 and 9/2 allow ten values, from 15/2 to 33/2.
  const Refused cases[] = {
      {"2S3/2", Ls(Q(0), h, Q(3, 2)), "J = 3/2 cannot come from L = 0 and S = 1/2 (J must be 1/2)"},
      {"3F5", Ls(Q(3), Q(1), Q(5)), "J = 5 cannot come from L = 3 and S = 1 (J must be one of 2, 3, 4)"},
      {"2P1", Ls(Q(1), h, Q(1)),
       "J = 1 cannot come from L = 1 and S = 1/2 (J must be one of 1/2, 3/2)"},
      {"core J1", Jk(Q(1), h, Q(5, 2), Q(1), Q(5, 2), Q(2)),
       "J1 = 5/2 cannot come from L1 = 1 and S1 = 1/2 (J1 must be one of 1/2, 3/2)"},
      {"K", Jk(Q(1), h, Q(3, 2), Q(1), Q(9, 2), Q(4)),
       "K = 9/2 cannot come from J1 = 3/2 and l = 1 (K must be one of 1/2, 3/2, 5/2)"},
      {"J of K", Jk(Q(1), h, Q(3, 2), Q(1), Q(5, 2), Q(4)),
       "J = 4 cannot come from K = 5/2 and s = 1/2 (J must be one of 2, 3)"},
      {"LK L", Lk(Q(1), Q(1), Q(3), Q(5), Q(5), Q(9, 2)),
       "L = 5 cannot come from L1 = 1 and l = 3 (L must be one of 2, 3, 4)"},
      {"LK K", Lk(Q(1), Q(1), Q(3), Q(3), Q(7, 2), Q(4)),
       "K = 7/2 cannot come from L = 3 and S1 = 1 (K must be one of 2, 3, 4)"},
      {"j2", Jj(Q(1), h, Q(3, 2), Q(0), Q(3, 2), Q(2)),
       "j2 = 3/2 cannot come from l = 0 and s = 1/2 (j2 must be 1/2)"},
      {"long range", Jj(Q(9), Q(3), Q(12), Q(4), Q(9, 2), Q(20)),
       "J = 20 cannot come from j1 = 12 and j2 = 9/2 (J must be one of 15/2, 17/2 ... 33/2)"},
  };
  for (const Refused& c : cases) {
    Rat g = Q(7);
    const Error e = LevelG(c.level, kGsDirac, g);
    EXPECT_EQ(e.reason, c.reason) << c.name;
    EXPECT_EQ(g, Q(7)) << c.name;  // untouched
  }
  // LevelParts must refuse this scheme outright, as it has no coupling steps to work through. Only
  // the refusal is required here, not its wording.
  CoupledLevel hydrogen;
  hydrogen.coupling = Coupling::kHydrogenic;
  GParts parts;
  EXPECT_FALSE(LevelParts(hydrogen, parts).ok());
}

TEST(LevelG, OverflowIsAReasonNotAWrongValue) {
  Rat gs;
  ASSERT_TRUE(ParseGs("2.123456789012345", gs).ok());
  Rat g;
  // All three steps add up, so only the size of the numbers can cause the error. This gs already
  // reduces to a denominator of 2 * 10^14, which leaves room for a further factor of only about
  // 46000 within 64 bits.
  const Error e =
      LevelG(Jk(Q(997), Q(1995, 2), Q(1991, 2), Q(998), Q(1993, 2), Q(997)), gs, g);
  ASSERT_FALSE(e.ok());
  EXPECT_EQ(e.reason, "the factor does not fit in 64-bit fractions");
}

// CoupleParts' one reduction per part against the step-by-step reference:
// every step with 2j up to 16 (those that add up and those that do not),
// over parts of the schemes' steps and of a measured gs, and the bounds.
TEST(CoupleParts, FastPathAgreesWithTheReference) {
  // The first two entries are a pure orbital and a pure spin momentum, the third is 2P3/2, and the
  // last has both parts zero, as for J = 0. The entry with 524287 brings in large members that
  // share no factor.
  const GParts parts[] = {{{1, 1}, {0, 1}},       {{0, 1}, {1, 1}},     {{2, 3}, {1, 3}},
                          {{-1, 6}, {7, 6}},      {{5, 4}, {-1, 4}},    {{1, 2}, {1, 2}},
                          {{524287, 524286}, {-1, 524287}}, {{0, 1}, {0, 1}}};
  const StepNames names{"j1", "j2", "J"};
  const auto same = [&](Rat j1, const GParts& g1, Rat j2, const GParts& g2, Rat J) {
    // Both outputs start from the same value, 9, which also shows whether the two functions treat
    // the output alike when they refuse a step.
    GParts fast{{9, 1}, {9, 1}}, ref{{9, 1}, {9, 1}};
    const Error a = CoupleParts(j1, g1, j2, g2, J, names, fast);
    const Error b = CouplePartsReference(j1, g1, j2, g2, J, names, ref);
    EXPECT_EQ(a.reason, b.reason);
    EXPECT_TRUE(fast.orbital == ref.orbital && fast.spin == ref.spin)
        << RatText(j1) << " + " << RatText(j2) << " -> " << RatText(J);
  };
  for (std::int64_t a = 0; a <= 16; ++a) {
    for (std::int64_t b = 0; b <= 16; ++b) {
      // All three counters are doubled momenta. The largest sum is 32, so 33 and 34 add values
      // above the triangle, and odd totals a + b + c give the mismatched halves.
      for (std::int64_t c = 0; c <= 34; ++c) {
        for (const GParts& g1 : parts) {
          for (const GParts& g2 : parts) same(RatHalves(a), g1, RatHalves(b), g2, RatHalves(c));
        }
      }
    }
  }
  // At and beyond the bounds, where the reference is taken.
  same(RatHalves((1 << 20) - 1), parts[0], RatHalves(1), parts[1], RatHalves(1 << 20));
  // 2J is 2 j1 + 1 here, the largest sum of the step, so the triangle holds and only the size of
  // the momenta is out of the ordinary.
  same(RatHalves((1 << 20) + 1), parts[0], RatHalves(1), parts[1], RatHalves((1 << 20) + 2));
  same(RatInt(1), GParts{{1, 1 << 20}, {0, 1}}, RatInt(1), parts[1], RatInt(2));
  // INT64_MAX / 3 is already in lowest terms. Whether the result fits or overflows, both functions
  // must give the same reason and the same output.
  same(RatInt(3), GParts{{INT64_MAX, 3}, {1, 1}}, RatInt(1), parts[2], RatInt(3));
}

TEST(ParseGs, ExactDecimalsOnly) {
  // Both ends of the range, 1 and 3, are accepted. Trailing zeros count as digits, so the 3 with
  // 15 of them is just within the limit.
  const std::pair<const char*, const char*> good[] = {
      {"2", "2"}, {"2.0", "2"}, {"2.00231930436", "50057982609/25000000000"},
      {"1", "1"}, {"3.000000000000000", "3"}, {"2.5", "5/2"},
  };
  for (const auto& [text, value] : good) {
    Rat gs;
    const Error e = ParseGs(text, gs);
    ASSERT_TRUE(e.ok()) << text << ": " << e.reason;
    EXPECT_EQ(RatText(gs), value) << text;
  }
  // The form is judged before the range: -2 is refused as not a decimal number, not as lying below
  // 1.
  const std::pair<const char*, const char*> bad[] = {
      {"", "gs '' is not a decimal number such as 2.00231930436"},
      {"2,0", "gs '2,0' is not a decimal number such as 2.00231930436"},
      {"-2", "gs '-2' is not a decimal number such as 2.00231930436"},
      {"2e0", "gs '2e0' is not a decimal number such as 2.00231930436"},
      {".", "gs '.' is not a decimal number such as 2.00231930436"},
      {"0.5", "gs '0.5' is not between 1 and 3"},
      {"3.0000000000001", "gs '3.0000000000001' is not between 1 and 3"},
      {"2000", "gs '2000' is not between 1 and 3"},
      {"2.0000000000000001", "gs '2.0000000000000001' has more than 15 digits after the point"},
  };
  for (const auto& [text, reason] : bad) {
    // 7 lies outside the accepted range, so no successful parse could leave it there.
    Rat gs = Q(7);
    EXPECT_EQ(ParseGs(text, gs).reason, reason) << text;
    EXPECT_EQ(gs, Q(7)) << text;
  }
}

// The g-sum rule: for one parent term and one outer electron, the sum of
// the factors over the levels of each J is the same in every scheme (and
// so is the number of levels).  Checked on both coefficients, so for any gs.
struct Sums {
  // The key is 2J, so that half-whole J have whole keys. Add fills both maps under the same key,
  // so their key sets agree.
  std::map<std::int64_t, GParts> by_twice_j;
  std::map<std::int64_t, int> count;
};

// Returns void because the ASSERT macros need it. A failed one leaves only this call, and the
// loops of SumsOf go on.
void Add(Sums& sums, const CoupledLevel& level) {
  GParts p;
  const Error e = LevelParts(level, p);
  ASSERT_TRUE(e.ok()) << e.reason;
  // The denominator of J is 1 or 2: J = 3/2 gives 3 * 1 = 3 and J = 2 gives 2 * 2 = 4.
  const std::int64_t key = level.J.num * (2 / level.J.den);
  GParts& s = sums.by_twice_j[key];
  const Result<Rat> orbital = RatAdd(s.orbital, p.orbital), spin = RatAdd(s.spin, p.spin);
  ASSERT_TRUE(orbital.ok());
  ASSERT_TRUE(spin.ok());
  s.orbital = *orbital;
  s.spin = *spin;
  ++sums.count[key];
}

// Every value a + b, |a - b| ... a + b of a triangle, in halves.
template <typename F>
void Each(std::int64_t a2, std::int64_t b2, F f) {
  // Two halves make one whole step. For a2 = 3 and b2 = 2 the calls get 1, 3 and 5, that is 1/2,
  // 3/2 and 5/2.
  for (std::int64_t c2 = a2 > b2 ? a2 - b2 : b2 - a2; c2 <= a2 + b2; c2 += 2) f(c2);
}

Rat H(std::int64_t twice) { return RatHalves(twice); }

// Builds every level of one parent term plus one electron by nesting the scheme's triangles in
// coupling order, innermost J. A name ending in 2 holds a doubled value, so J12 is twice J1 and
// j22 twice j2. The bare 1 passed to Each is the electron's spin 1/2.
Sums SumsOf(Coupling scheme, int L1, int twoS1, int l) {
  Sums s;
  switch (scheme) {
    case Coupling::kLS:
      Each(2 * L1, 2 * l, [&](std::int64_t L2) {
        Each(twoS1, 1, [&](std::int64_t S2) {
          Each(L2, S2, [&](std::int64_t J2) { Add(s, Ls(H(L2), H(S2), H(J2))); });
        });
      });
      break;
    case Coupling::kJK:
      Each(2 * L1, twoS1, [&](std::int64_t J12) {
        Each(J12, 2 * l, [&](std::int64_t K2) {
          Each(K2, 1, [&](std::int64_t J2) {
            Add(s, Jk(Q(L1), H(twoS1), H(J12), Q(l), H(K2), H(J2)));
          });
        });
      });
      break;
    case Coupling::kLK:
      Each(2 * L1, 2 * l, [&](std::int64_t L2) {
        Each(L2, twoS1, [&](std::int64_t K2) {
          Each(K2, 1, [&](std::int64_t J2) {
            Add(s, Lk(Q(L1), H(twoS1), Q(l), H(L2), H(K2), H(J2)));
          });
        });
      });
      break;
    case Coupling::kJJ:
      Each(2 * L1, twoS1, [&](std::int64_t j12) {
        Each(2 * l, 1, [&](std::int64_t j22) {
          Each(j12, j22, [&](std::int64_t J2) {
            Add(s, Jj(Q(L1), H(twoS1), H(j12), Q(l), H(j22), H(J2)));
          });
        });
      });
      break;
    // Any other scheme gives empty sums, which the comparison of the counts would report.
    default:
      break;
  }
  return s;
}

TEST(LevelG, SumOverEachJIsTheSameInEveryScheme) {
  struct Config {
    const char* name;
    int L1, twoS1, l;
  };
  // For p5 p every scheme has 2, 4, 3 and 1 levels with J = 0, 1, 2 and 3. The single J = 3 level
  // must then have the same parts in all of them, 2/3 and 1/3.
  const Config configs[] = {
      {"p5 p", 1, 1, 1},   {"p5 d", 1, 1, 2},      {"d9 s", 2, 1, 0},  {"d9 p", 2, 1, 1},
      {"f7(8S) p", 0, 7, 1}, {"p4(3P) f", 1, 2, 3}, {"p4(1D) f", 2, 0, 3},
      {"d6(5D) g", 2, 4, 4}, {"f6(7F) d", 3, 6, 2},
  };
  for (const Config& c : configs) {
    const Sums ls = SumsOf(Coupling::kLS, c.L1, c.twoS1, c.l);
    for (Coupling scheme : {Coupling::kJK, Coupling::kLK, Coupling::kJJ}) {
      const Sums other = SumsOf(scheme, c.L1, c.twoS1, c.l);
      // Has to be fatal and come first: equal counts mean equal keys, and without them at() below
      // could throw.
      ASSERT_EQ(other.count, ls.count) << c.name << " " << CouplingName(scheme);
      for (const auto& [twoJ, sum] : ls.by_twice_j) {
        const GParts& o = other.by_twice_j.at(twoJ);
        EXPECT_EQ(o.orbital, sum.orbital) << c.name << " " << CouplingName(scheme) << " 2J=" << twoJ;
        EXPECT_EQ(o.spin, sum.spin) << c.name << " " << CouplingName(scheme) << " 2J=" << twoJ;
      }
    }
  }
}

}  // namespace
}  // namespace zeeman
