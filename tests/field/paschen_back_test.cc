// Terms and lines in a field of any strength: the doublet blocks against
// their closed form in the uncoupled basis, the trace of every block, the
// weak-field limit against the exact pattern, the Paschen-Back limit, the
// strengths' sums, and the hydrogenic blend's radial integrals and factors.
#include "field/paschen_back.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "core/components.h"
#include "core/constants.h"

namespace zeeman {
namespace {

// The doublet term (L, 1/2) with levels J = L - 1/2 at 0 and L + 1/2 at
// `split` cm^-1 (negative: inverted).
LsTerm Doublet(int L, double split) { return LsTerm{2 * L, 1, {0, split}}; }

// The eigenvalues of a doublet's block M in the uncoupled basis, from the
// spin-orbit form: zeta L.S with zeta (L + 1/2) = split, centroid
// (L E1 + (L + 1) E2) / (2L + 1), and the Zeeman term u (ML + gs MS).
std::vector<double> DoubletClosedForm(int L, double split, double twice_M, double u, double gs) {
  const double zeta = split / (L + 0.5);
  const double centre = (L + 1.0) * split / (2 * L + 1);
  const double M = twice_M / 2;
  auto diagonal = [&](double ml, double ms) { return centre + zeta * ml * ms + u * (ml + gs * ms); };
  if (std::abs(M) > L) {  // one state: ML = L, MS = 1/2 (or both negative)
    const double s = M > 0 ? 1 : -1;
    return {diagonal(s * L, s * 0.5)};
  }
  const double a = diagonal(M - 0.5, 0.5), b = diagonal(M + 0.5, -0.5);
  const double off = zeta / 2 * std::sqrt(L * (L + 1.0) - (M - 0.5) * (M + 0.5));
  const double mean = (a + b) / 2, root = std::sqrt((a - b) * (a - b) / 4 + off * off);
  return {mean - root, mean + root};
}

TEST(PaschenBack, DoubletBlocksMatchTheirClosedForm) {
  struct Case {
    const char* what;
    int L;
    double split;
  } cases[] = {{"Li I 2p (6708)", 1, 0.335}, {"Na I 3p (D lines)", 1, 17.196},
               {"an inverted 2D", 2, -3.5}};
  for (const Case& c : cases) {
    for (double kG : {0.0, 0.5, 3.0, 10.0, 30.0, 100.0}) {
      const double u = kLorentzWavenumber * kG * 1000;
      for (double gs : {2.0, 2.00231930436256}) {
        for (int tM = -(2 * c.L + 1); tM <= 2 * c.L + 1; tM += 2) {
          const Result<BlockValues> got = TermBlock(Doublet(c.L, c.split), tM, kG * 1000, gs);
          ASSERT_TRUE(got.ok()) << c.what;
          const std::vector<double> want = DoubletClosedForm(c.L, c.split, tM, u, gs);
          ASSERT_EQ(got->values.size(), want.size()) << c.what << " 2M " << tM;
          for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(got->values[i], want[i], 1e-11 * (1 + std::abs(want[i])))
                << c.what << " at " << kG << " kG, 2M " << tM;
          }
        }
      }
    }
  }
}

TEST(PaschenBack, BlockEigenvaluesSumToTheTrace) {
  const LsTerm terms[] = {
      {4, 4, {978.074, 888.132, 704.007, 415.933, 0}},      // Fe I a5D, J 0 ... 4
      {6, 4, {0, 190.1, 389.4, 569.6, 716.7}},              // a 5F
      {2, 4, {0, 2.021, 5.697}},                            // O I 3p 5P
      {16, 8, {1, 2, 3.5, 4, 8, 9, 20, 21, 30}},            // a large term (L 8, S 4)
  };
  for (const LsTerm& t : terms) {
    for (double B : {0.0, 1e3, 3e4, 1e6}) {
      for (int tM = -(t.twice_L + t.twice_S); tM <= t.twice_L + t.twice_S; tM += 2) {
        const Result<BlockValues> got = TermBlock(t, tM, B, 2);
        ASSERT_TRUE(got.ok());
        double sum = 0;
        for (double v : got->values) sum += v;
        EXPECT_NEAR(sum, got->trace, 1e-9 * (1 + std::abs(got->trace))) << "2L " << t.twice_L << " 2M " << tM;
      }
    }
  }
}

// The exact weak-field level of J, L, S (gs = 2).
ExactLevel Exact(double J, double L, double S) {
  Result<ExactLevel> e = MakeExactLevel(J, L, S);
  EXPECT_TRUE(e.ok());
  return e.value_or(ExactLevel{});
}

using Key = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;
Key KeyOf(Rat Ml, Rat Mu) { return {Ml.num, Ml.den, Mu.num, Mu.den}; }

struct MultipletCase {
  const char* what;
  LsTerm lower, upper;
  double Jl, Ju;
};

const MultipletCase kMultiplets[] = {
    {"Fe I a5D4 - z5F5", {4, 4, {978.074, 888.132, 704.007, 415.933, 0}},
     {6, 4, {27666.346, 27559.581, 27394.688, 27166.817, 26874.548}}, 4, 5},
    {"Fe I a5D2 - z5F1", {4, 4, {978.074, 888.132, 704.007, 415.933, 0}},
     {6, 4, {27666.346, 27559.581, 27394.688, 27166.817, 26874.548}}, 2, 1},
    {"O I 3s5S2 - 3p5P3 (7772)", {0, 4, {73768.200}}, {2, 4, {86625.757, 86627.778, 86631.454}}, 2, 3},
    {"O I 3s5S2 - 3p5P1 (7775)", {0, 4, {73768.200}}, {2, 4, {86625.757, 86627.778, 86631.454}}, 2, 1},
    {"Li I 2S1/2 - 2P3/2", {0, 1, {0}}, {2, 1, {14903.66, 14903.995}}, 0.5, 1.5},
    {"a 3P2 - 3D3", {2, 2, {0, 10, 30}}, {4, 2, {500, 520, 560}}, 2, 3},
};

Rat Twice(double j) { return RatHalves(static_cast<std::int64_t>(std::lround(2 * j))); }

TEST(PaschenBack, WeakFieldLimitIsTheExactPattern) {
  for (const MultipletCase& c : kMultiplets) {
    const ExactLevel lo = Exact(c.Jl, c.lower.twice_L / 2.0, c.lower.twice_S / 2.0);
    const ExactLevel up = Exact(c.Ju, c.upper.twice_L / 2.0, c.upper.twice_S / 2.0);
    const Result<std::vector<ZeemanComponent>> weak = ZeemanComponents(lo, up);
    ASSERT_TRUE(weak.ok()) << c.what;
    for (double B : {0.0, 1e-3}) {
      const Result<TermInField> tl = SolveTerm(c.lower, B, 2), tu = SolveTerm(c.upper, B, 2);
      ASSERT_TRUE(tl.ok() && tu.ok());
      const Result<FieldLine> got = MultipletLine(*tl, *tu, Twice(c.Jl), Twice(c.Ju));
      ASSERT_TRUE(got.ok()) << c.what << ": " << got.error().reason;
      std::map<Key, const FieldComponent*> by_m;
      for (const FieldComponent& f : got->components) {
        if (f.strength > 1e-9) by_m[KeyOf(f.Ml, f.Mu)] = &f;
      }
      ASSERT_EQ(by_m.size(), weak->size()) << c.what << " at " << B << " G";
      for (const ZeemanComponent& w : *weak) {
        const auto it = by_m.find(KeyOf(w.Ml, w.Mu));
        ASSERT_NE(it, by_m.end()) << c.what;
        EXPECT_NEAR(it->second->shift, RatToDouble(w.shift), 1e-6) << c.what << " at " << B << " G";
        EXPECT_NEAR(it->second->strength, RatToDouble(w.strength), 1e-7) << c.what;
        EXPECT_EQ(it->second->dM, w.dM);
      }
      const auto g = EffectiveG(lo, up);
      ASSERT_TRUE(g.ok());
      EXPECT_NEAR(got->g_eff, RatToDouble(*g), 1e-6) << c.what;
      if (B == 0) {
        EXPECT_FALSE(GroupSumsDiffer(*got)) << c.what;
      }
    }
  }
}

// At 10^6 G the spin and the orbit decouple: every component sits at dM
// (ML + 2 MS differences with MS unchanged) to within the fine structure
// over the splitting, and the line's g_eff tends to 1.
TEST(PaschenBack, StrongFieldLimitIsTheNormalTriplet) {
  for (const MultipletCase& c : kMultiplets) {
    const Result<TermInField> tl = SolveTerm(c.lower, 1e6, 2), tu = SolveTerm(c.upper, 1e6, 2);
    ASSERT_TRUE(tl.ok() && tu.ok());
    const Result<FieldLine> got = MultipletLine(*tl, *tu, Twice(c.Jl), Twice(c.Ju));
    ASSERT_TRUE(got.ok());
    double spread = 0;
    for (double e : c.lower.energy) spread = std::max(spread, std::abs(e - c.lower.energy[0]));
    for (double e : c.upper.energy) spread = std::max(spread, std::abs(e - c.upper.energy[0]));
    const double tolerance = 2 * spread / (kLorentzWavenumber * 1e6) + 1e-9;
    if (tolerance > 0.2) continue;  // Fe I's fine structure is not small at 10^6 G
    for (const FieldComponent& f : got->components) {
      if (f.strength < 1e-3) continue;
      EXPECT_NEAR(f.shift, f.dM, tolerance) << c.what;
    }
    EXPECT_NEAR(got->g_eff, 1, tolerance) << c.what;
  }
}

// Li I's D lines share 1 : 2 of the multiplet's strength: their groups
// move strength between them as the field mixes 2P, but the multiplet's
// total per dM stays 3; at B = 0 each line's groups sum to 1.
TEST(PaschenBack, MultipletStrengthIsConservedPerGroup) {
  const LsTerm s{0, 1, {0}}, p{2, 1, {14903.66, 14903.995}};
  for (double B : {0.0, 3e3, 1e4, 3e4, 1e5}) {
    const Result<TermInField> tl = SolveTerm(s, B, 2), tu = SolveTerm(p, B, 2);
    ASSERT_TRUE(tl.ok() && tu.ok());
    const Result<FieldLine> d1 = MultipletLine(*tl, *tu, Rat{1, 2}, Rat{1, 2});
    const Result<FieldLine> d2 = MultipletLine(*tl, *tu, Rat{1, 2}, Rat{3, 2});
    ASSERT_TRUE(d1.ok() && d2.ok());
    for (std::size_t g = 0; g < 3; ++g) {
      EXPECT_NEAR(d1->group_sum[g] + 2 * d2->group_sum[g], 3, 1e-9) << B << " G, group " << g;
    }
    EXPECT_EQ(GroupSumsDiffer(*d2), B > 0) << B;
  }
}

// A sweep gives, field by field, the line MultipletLine gives at that
// field; 1,000 fields of Fe I a5D4 - z5F5 take well under a second (in an
// optimised build).
TEST(PaschenBack, SweepIsTheLineAtEachField) {
  const MultipletCase& c = kMultiplets[0];
  std::vector<double> fields;
  for (int i = 0; i < 1000; ++i) fields.push_back(100.0 * i);
  const auto start = std::chrono::steady_clock::now();
  const Result<FieldSweep> sweep = SweepLine(c.lower, c.upper, Twice(c.Jl), Twice(c.Ju), fields, 2);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(sweep.ok());
#ifdef NDEBUG  // the optimised builds; the sanitizers' debug build is many times slower
  EXPECT_LT(seconds, 0.5);
#else
  (void)seconds;
#endif
  EXPECT_EQ(sweep->verdict.size(), fields.size());
  for (std::size_t f : {std::size_t{0}, std::size_t{1}, std::size_t{999}}) {
    const Result<TermInField> tl = SolveTerm(c.lower, fields[f], 2), tu = SolveTerm(c.upper, fields[f], 2);
    ASSERT_TRUE(tl.ok() && tu.ok());
    const Result<FieldLine> line = MultipletLine(*tl, *tu, Twice(c.Jl), Twice(c.Ju));
    ASSERT_TRUE(line.ok());
    std::size_t given = 0;
    for (std::size_t k = 0; k < sweep->size(); ++k) given += sweep->strength[f * sweep->size() + k] > 0;
    EXPECT_EQ(given, line->components.size());
    for (const FieldComponent& fc : line->components) {
      for (std::size_t k = 0; k < sweep->size(); ++k) {
        if (sweep->Ml[k] == fc.Ml && sweep->Mu[k] == fc.Mu) {
          EXPECT_EQ(sweep->shift[f * sweep->size() + k], fc.shift);
          EXPECT_EQ(sweep->strength[f * sweep->size() + k], fc.strength);
        }
      }
    }
  }
}

TEST(PaschenBack, RefusesLinesLsCouplingDoesNotHave) {
  const LsTerm s5{0, 4, {0}}, p5{2, 4, {0, 2, 5}}, s3{0, 2, {0}}, d5{4, 4, {0, 1, 2, 3, 4}};
  struct Case {
    const char* what;
    LsTerm lower, upper;
    Rat Jl, Ju;
  } cases[] = {
      {"spin changes", s3, p5, Rat{1, 1}, Rat{1, 1}},
      {"S to D", s5, d5, Rat{2, 1}, Rat{2, 1}},
      {"J not in term", s5, p5, Rat{2, 1}, Rat{4, 1}},
      {"J changes by 2", p5, d5, Rat{1, 1}, Rat{3, 1}},
  };
  for (const Case& c : cases) {
    const Result<TermInField> tl = SolveTerm(c.lower, 100, 2), tu = SolveTerm(c.upper, 100, 2);
    ASSERT_TRUE(tl.ok() && tu.ok());
    EXPECT_FALSE(MultipletLine(*tl, *tu, c.Jl, c.Ju).ok()) << c.what;
  }
  EXPECT_FALSE(SolveTerm(LsTerm{2, 4, {0, 1}}, 100, 2).ok());
  EXPECT_FALSE(SolveTerm(LsTerm{2, 4, {0, 1, NAN}}, 100, 2).ok());
}

TEST(PaschenBack, VerdictByTheNearestSpacing) {
  const LsTerm s{0, 1, {0}}, li{2, 1, {0, 0.335}}, na{2, 1, {0, 17.196}};
  struct Case {
    LsTerm lower, upper;
    double B;
    FieldRegime want;
  } cases[] = {
      {s, li, 50, FieldRegime::kWeak},          // u/0.335 = 0.007
      {s, li, 3000, FieldRegime::kIncomplete},  // 0.42
      {s, li, 1e5, FieldRegime::kComplete},     // 14
      {s, na, 3e4, FieldRegime::kIncomplete},   // 0.08
      {s, s, 1e6, FieldRegime::kWeak},          // no fine structure: nothing mixes
  };
  for (const Case& c : cases) {
    const RegimeVerdict v = VerdictOf(c.lower, c.upper, c.B);
    EXPECT_EQ(v.regime, c.want) << c.B << " G, ratio " << v.ratio;
  }
  EXPECT_NEAR(VerdictOf(s, li, 3000).ratio, kLorentzWavenumber * 3000 / 0.335, 1e-12);
}

TEST(PaschenBack, HydrogenRadialIntegrals) {
  struct Case {
    int n, l, n2, l2;
    double want;  // Bohr radii
  } cases[] = {
      {1, 0, 2, 1, 128 * std::sqrt(6.0) / 243},  // 1.2902
      {2, 1, 3, 2, 4.7480}, {2, 0, 3, 1, 3.0648}, {2, 1, 3, 0, 0.9384},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(std::abs(RadialIntegral(c.n, c.l, c.n2, c.l2)), c.want, 2e-4 * c.want)
        << c.n << c.l << "-" << c.n2 << c.l2;
  }
}

TEST(PaschenBack, DiracFineStructureOfHydrogen) {
  // 2p3/2 - 2p1/2 = alpha^2 R / 16 to first order (0.3652 cm^-1), and the
  // Bohr energy.
  const double a2 = kFineStructure * kFineStructure;
  EXPECT_NEAR(DiracEnergy(2, 3, 1) - DiracEnergy(2, 1, 1), a2 * kRydbergCm / 16, 2e-5);
  EXPECT_NEAR(DiracEnergy(1, 1, 1), -kRydbergCm, 10);
  // Hydrogenic Z scales the fine structure as Z^4.
  EXPECT_NEAR((DiracEnergy(3, 3, 2) - DiracEnergy(3, 1, 2)) / (DiracEnergy(3, 3, 1) - DiracEnergy(3, 1, 1)),
              16, 3e-3);
}

TEST(PaschenBack, HydrogenBlendFactorsAndStrength) {
  const Result<double> halpha = HydrogenicGEff(2, 3, 1, 2);
  ASSERT_TRUE(halpha.ok());
  EXPECT_NEAR(*halpha, 1.05, 0.005);
  for (double B : {0.0, 1e3, 1e4, 1e5, 1e6}) {
    const Result<FieldLine> blend = HydrogenicLine(2, 3, 1, B, 2);
    ASSERT_TRUE(blend.ok());
    for (double sum : blend->group_sum) EXPECT_NEAR(sum, 1, 1e-9) << B;
    if (B == 1e6) {
      EXPECT_NEAR(blend->g_eff, 1, 0.01);
    }
  }
  EXPECT_FALSE(HydrogenicLine(3, 2, 1, 0, 2).ok());
  EXPECT_FALSE(HydrogenicLine(1, 61, 1, 0, 2).ok());
}

}  // namespace
}  // namespace zeeman
