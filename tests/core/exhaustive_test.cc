// Every level that a designation can express, and every transition between
// two of them with |JU - JL| <= 1, through the factor and pattern routines.
//
// The levels come from the designation fields themselves: every
// two-character field is converted, and the values that convert (with a
// multiplicity of at most 99 and each of the nine letters) make the levels.
// For each level the factor's integer steps are recomputed here with checked
// 64-bit arithmetic; for each pair the integer pattern's steps are too, and
// the library's records must equal the recomputed ones.  So no step of either
// overflows for any of these inputs, and the sanitizer build of this test
// shows that no other undefined behaviour occurs.  On top, every record must
// keep its invariants, the real and the integer pattern must agree, and the
// effective g must be that of the factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../../fuzz/pattern_checks.h"
#include "core/irunge.h"
#include "core/lande.h"
#include "core/level.h"
#include "core/runge.h"

namespace zeeman {
namespace {

using std::int64_t;

// Checked arithmetic: an overflow (or a division by 0, or the one quotient
// that does not fit) is noted, and the largest magnitude met is kept.
struct Checked {
  bool overflow = false;
  int64_t peak = 0;

  int64_t Note(int64_t v) {
    const int64_t a = v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v;
    if (a > peak) peak = a;
    return v;
  }
  int64_t Add(int64_t a, int64_t b) {
    int64_t r = 0;
    overflow |= __builtin_add_overflow(a, b, &r);
    return Note(r);
  }
  int64_t Sub(int64_t a, int64_t b) {
    int64_t r = 0;
    overflow |= __builtin_sub_overflow(a, b, &r);
    return Note(r);
  }
  int64_t Mul(int64_t a, int64_t b) {
    int64_t r = 0;
    overflow |= __builtin_mul_overflow(a, b, &r);
    return Note(r);
  }
  bool Divisible(int64_t a, int64_t b) {
    if (b == 0 || (a == INT64_MIN && b == -1)) {
      overflow = true;
      return false;
    }
    return true;
  }
  int64_t Div(int64_t a, int64_t b) { return Divisible(a, b) ? Note(a / b) : 0; }
  int64_t Rem(int64_t a, int64_t b) { return Divisible(a, b) ? Note(a % b) : 0; }
  int64_t Abs(int64_t a) { return a < 0 ? Sub(0, a) : a; }
  // Euclid with the truncating remainder; the sign follows the chain.
  int64_t Gcd(int64_t a, int64_t b) {
    while (b != 0 && !overflow) {
      const int64_t r = Rem(a, b);
      a = b;
      b = r;
    }
    return a;
  }
};

// 2x as a whole number (x is whole or half-whole).
int64_t Twice(Real x) { return std::llround(2 * x); }

struct Level {
  Real J, L, S, G;
  TFrac F;
};

// The factor's integer steps: J, L, S scaled to whole numbers by k, the
// numerator and denominator of g = 1 + [J(J+1) + S(S+1) - L(L+1)] / 2J(J+1)
// over (j + k)(2j), reduced by their divisor.
TFrac CheckedFrac(Checked& c, Real J, Real L, Real S) {
  if (J == 0) return {0, 1};
  const int64_t k = Twice(J) % 2 == 0 ? 1 : 2;
  const int64_t j = Twice(J) * k / 2, l = Twice(L) * k / 2, s = Twice(S) * k / 2;
  const int64_t den = c.Mul(c.Add(j, k), c.Mul(2, j));
  int64_t num = c.Sub(c.Mul(c.Add(j, k), j), c.Mul(c.Add(l, k), l));
  num = c.Add(c.Add(num, c.Mul(c.Add(s, k), s)), den);
  const int64_t d = c.Gcd(den, num);
  return {c.Div(num, d), c.Div(den, d)};
}

// Collapses runs of equal neighbours in [begin, end) into their first entry;
// returns the new end, entries moved down to `out`.
int CheckedMerge(Checked& c, TIRunge& p, int begin, int end, int out) {
  for (int i = begin; i < end; ++i) {
    if (i > begin && p.Shift[i] == p.Shift[out - 1]) {
      p.Inten[out - 1] = c.Add(p.Inten[out - 1], p.Inten[i]);
    } else {
      p.Shift[out] = p.Shift[i];
      p.Inten[out] = p.Inten[i];
      ++out;
    }
  }
  return out;
}

void CheckedReduce(Checked& c, int64_t* num, int n, int64_t& den) {
  int64_t g = c.Gcd(den, num[0]);
  for (int i = 1; i < n; ++i) g = c.Gcd(num[i], g);
  g = c.Abs(g);
  den = c.Div(den, g);
  for (int i = 0; i < n; ++i) num[i] = c.Div(num[i], g);
}

// The integer pattern's steps for a pair whose J differ by -1, 0 or +1 and
// are not both 0: both factors over one denominator D, every magnetic
// quantum number scaled by k to a whole number, positions over k*D, the
// intensities of the three cases of dJ, the merging of equal neighbours and
// the reduction of both fractions.  `p` gets the record before OrderSigma.
void CheckedPattern(Checked& c, Real JL, Real JU, TFrac FL, TFrac FU, TIRunge& p) {
  const int64_t g0 = c.Gcd(FL.Den, FU.Den);
  const int64_t nL = c.Mul(c.Div(FU.Den, g0), FL.Num);
  const int64_t nU = c.Mul(c.Div(FL.Den, g0), FU.Num);
  const int64_t D = c.Mul(c.Div(FU.Den, g0), FL.Den);
  const int64_t dJ = (Twice(JU) - Twice(JL)) / 2;
  const int64_t twice_min = std::min(Twice(JL), Twice(JU));
  const int64_t k = twice_min % 2 == 0 ? 1 : 2;
  const int64_t KL = Twice(JL) * k / 2, KU = Twice(JU) * k / 2;
  const int64_t kmin = twice_min * k / 2;  // k * Jmin
  p.ShiftDen = c.Mul(k, D);
  p.NCOMP = 0;
  const int64_t step = c.Abs(c.Sub(nL, nU));
  for (int64_t m = k == 1 ? 0 : 1; m <= kmin; m += k) {
    int64_t inten;
    if (dJ < 0) {
      inten = c.Mul(4, c.Mul(c.Add(KL, m), c.Sub(KL, m)));
    } else if (dJ == 0) {
      inten = c.Mul(4, c.Mul(m, m));
    } else {
      inten = c.Mul(4, c.Mul(c.Add(KU, m), c.Sub(KU, m)));
    }
    if (nU == nL && m != 0) inten = c.Mul(inten, 2);
    if (inten == 0) continue;
    p.Shift[p.NCOMP] = c.Mul(step, m);
    p.Inten[p.NCOMP] = inten;
    ++p.NCOMP;
  }
  p.NPI = p.NCOMP;
  for (int64_t a = KL; c.Sub(a, k) >= -KU; a -= k) {
    const int64_t b = c.Sub(a, k);
    p.Shift[p.NCOMP] = c.Sub(c.Mul(nL, a), c.Mul(nU, b));
    if (dJ < 0) {
      p.Inten[p.NCOMP] = c.Mul(c.Add(KL, a), c.Sub(c.Add(KL, a), k));
    } else if (dJ == 0) {
      p.Inten[p.NCOMP] = c.Mul(c.Add(KL, a), c.Add(c.Sub(KL, a), k));
    } else {
      p.Inten[p.NCOMP] = c.Mul(c.Add(c.Sub(KL, a), k), c.Add(c.Sub(KL, a), 2 * k));
    }
    ++p.NCOMP;
  }
  const int npi = CheckedMerge(c, p, 0, p.NPI, 0);
  p.NCOMP = CheckedMerge(c, p, p.NPI, p.NCOMP, npi);
  p.NPI = npi;
  int64_t P = 0, Q = 0;
  for (int i = 0; i < p.NPI; ++i) P = c.Add(P, p.Shift[i] == 0 ? c.Div(p.Inten[i], 2) : p.Inten[i]);
  for (int i = p.NPI; i < p.NCOMP; ++i) Q = c.Add(Q, p.Inten[i]);
  EXPECT_EQ(P, Q) << "JL " << JL << " JU " << JU;
  p.IntenDen = c.Mul(2, c.Add(P, Q));
  CheckedReduce(c, p.Shift, p.NCOMP, p.ShiftDen);
  CheckedReduce(c, p.Inten, p.NCOMP, p.IntenDen);
}

bool SameRecord(const TIRunge& a, const TIRunge& b) {
  if (a.NCOMP != b.NCOMP || a.NPI != b.NPI || a.ShiftDen != b.ShiftDen ||
      a.IntenDen != b.IntenDen) {
    return false;
  }
  for (int i = 0; i < a.NCOMP; ++i) {
    if (a.Shift[i] != b.Shift[i] || a.Inten[i] != b.Inten[i]) return false;
  }
  return true;
}

std::string Name(const Level& v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(J %g L %g S %g g %lld/%lld)", v.J, v.L, v.S,
                static_cast<long long>(v.F.Num), static_cast<long long>(v.F.Den));
  return buf;
}

// The values that a two-character field converts to, from every field.
std::vector<int> FieldValues() {
  std::vector<bool> seen(65536 * 2, false);
  std::vector<int> values;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char field[2] = {static_cast<char>(a), static_cast<char>(b)};
      int v = 0;
      if (!ParseIntField(std::string_view(field, 2), v)) continue;
      if (!seen[v + 65536]) values.push_back(v);
      seen[v + 65536] = true;
    }
  }
  std::sort(values.begin(), values.end());
  return values;
}

TEST(Exhaustive, FieldsConvertToMinusNineThroughNinetyNine) {
  std::vector<int> want;
  for (int v = -9; v <= 99; ++v) want.push_back(v);
  EXPECT_EQ(FieldValues(), want);
}

// Every possible level a designation expresses, with its factors.
std::vector<Level> AllLevels(int& refused, int64_t& peak, int& wide_fracs) {
  std::vector<Level> levels;
  const std::vector<int> values = FieldValues();
  for (int m : values) {
    if (m > 99) continue;
    const Real S = (m - 1) / 2.0;
    for (int l = 0; l <= 8; ++l) {
      for (int n : values) {
        for (Real J : {Real(n), n / 2.0}) {
          Level v{J, Real(l), S, 0, {0, 0}};
          const bool possible = S >= 0 && J >= 0 && std::fabs(v.L - S) <= J &&
                                J <= v.L + S && Twice(J - S) % 2 == 0;
          EXPECT_EQ(CheckJLS(J, v.L, S), possible) << Name(v);
          const Result<Real> G = LandeG(J, v.L, S);
          const Result<TFrac> F = LandeFrac(J, v.L, S);
          EXPECT_EQ(G.ok(), possible) << Name(v);
          EXPECT_EQ(F.ok(), possible) << Name(v);
          v.G = G.value_or(v.G);
          v.F = F.value_or(v.F);
          if (!possible) {
            ++refused;
            continue;
          }
          Checked c;
          const TFrac want = CheckedFrac(c, J, v.L, S);
          EXPECT_FALSE(c.overflow) << Name(v);
          peak = std::max(peak, c.peak);
          if (c.peak > 32767) ++wide_fracs;
          EXPECT_TRUE(v.F.Num == want.Num && v.F.Den == want.Den) << Name(v);
          EXPECT_NE(v.F.Den, 0) << Name(v);
          EXPECT_TRUE(checks::Near(v.G, Real(v.F.Num) / Real(v.F.Den), 1E-13)) << Name(v);
          levels.push_back(v);
        }
      }
    }
  }
  // The same (J, L, S) comes from n and from 2n/2: keep one.
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) {
    return std::tie(a.J, a.L, a.S) < std::tie(b.J, b.L, b.S);
  });
  levels.erase(std::unique(levels.begin(), levels.end(),
                           [](const Level& a, const Level& b) {
                             return a.J == b.J && a.L == b.L && a.S == b.S;
                           }),
               levels.end());
  return levels;
}

struct Tally {
  long pairs = 0, patterns = 0, warnings = 0, ambiguous = 0, failures = 0;
  int64_t peak = 0;         // largest intermediate of any pattern
  int64_t peak_ls = 0;      // of the LS pairs within 20 entries
  long ls_over = 0;         // LS pairs within 20 entries beyond 22000
};

TRunge real_pattern;
TIRunge exact, before, recomputed;

// One pair; false after the first broken expectation, to keep the output
// short when something is wrong everywhere.
bool CheckPair(const Level& lo, const Level& up, PatternNotes& notes, Tally& t) {
  ++t.pairs;
  const auto what = [&] { return Name(lo) + " - " + Name(up); };
  std::memset(&real_pattern, 0xA5, sizeof real_pattern);
  std::memset(&exact, 0xA5, sizeof exact);
  notes.Clear();
  const bool real_ok = SetRUNGE(real_pattern, lo.J, lo.G, up.J, up.G, notes);
  const bool real_warned = notes.count > 0;
  notes.Clear();
  const bool exact_ok = SetIRUNGE(exact, lo.J, up.J, lo.F, up.F, notes);
  const bool exact_warned = notes.count > 0;
  if (real_ok != exact_ok) {
    ADD_FAILURE() << what() << ": SetRUNGE " << real_ok << ", SetIRUNGE " << exact_ok;
    return false;
  }
  // A failure is one of the silent ones here: the levels are possible and
  // their factors in range for a real atom or refused by both routines.
  const bool in_range = lo.G >= -2 && lo.G <= 5 && up.G >= -2 && up.G <= 5;
  const bool shape = Twice(up.J - lo.J) % 2 == 0 && lo.J + up.J >= 1;
  if (real_ok != (in_range && shape)) {
    ADD_FAILURE() << what() << ": result " << real_ok << " for a pair "
                  << (in_range ? "in" : "out of") << " range";
    return false;
  }
  if (!real_ok) {
    TRunge stale_r;
    TIRunge stale_x;
    std::memset(&stale_r, 0xA5, sizeof stale_r);
    std::memset(&stale_x, 0xA5, sizeof stale_x);
    if (std::memcmp(&stale_r, &real_pattern, sizeof stale_r) != 0 ||
        std::memcmp(&stale_x, &exact, sizeof stale_x) != 0) {
      ADD_FAILURE() << what() << ": record written on false";
      return false;
    }
    return true;
  }
  ++t.patterns;
  if (real_warned) ++t.warnings;
  if (exact_warned) {
    ADD_FAILURE() << what() << ": integer normalisation warning";
    return false;
  }
  const char* broken = checks::CheckRunge(real_pattern);
  if (broken == nullptr) broken = checks::CheckIRunge(exact);
  bool ambiguous = false;
  if (broken == nullptr) broken = checks::CompareRealExact(real_pattern, exact, ambiguous);
  if (ambiguous) ++t.ambiguous;
  Checked c;
  CheckedPattern(c, lo.J, up.J, lo.F, up.F, recomputed);
  if (broken == nullptr && c.overflow) broken = "64-bit overflow in the integer steps";
  if (broken == nullptr && !SameRecord(exact, recomputed)) broken = "record differs from the recomputed one";
  before = exact;
  OrderSigma(exact);
  if (broken == nullptr) broken = checks::CheckOrdered(before, exact);
  Real geff = -99;
  CalcGEff(exact, geff);
  if (broken == nullptr &&
      !checks::Near(geff, checks::GEffFormula(lo.J, lo.G, up.J, up.G), 1E-10)) {
    broken = "effective g differs from the factors'";
  }
  if (broken != nullptr) {
    ADD_FAILURE() << what() << ": " << broken;
    return false;
  }
  t.peak = std::max(t.peak, c.peak);
  const int64_t jmin2 = std::min(Twice(lo.J), Twice(up.J));
  const int64_t entries = jmin2 / 2 + 1 + (Twice(lo.J) + Twice(up.J)) / 2;
  if (lo.S == up.S && std::fabs(lo.L - up.L) <= 1 && entries <= 20) {
    t.peak_ls = std::max(t.peak_ls, c.peak);
    if (c.peak > 22000) ++t.ls_over;
  }
  return true;
}

TEST(Exhaustive, EveryTransitionWithinOneOfJ) {
  int refused = 0, wide_fracs = 0;
  int64_t frac_peak = 0;
  const std::vector<Level> levels = AllLevels(refused, frac_peak, wide_fracs);
  ASSERT_FALSE(levels.empty());
  ASSERT_FALSE(HasFailure());

  // Levels by 2J, so that the partners of a level are found at once.
  std::map<int64_t, std::vector<const Level*>> by_twice_j;
  for (const Level& v : levels) by_twice_j[Twice(v.J)].push_back(&v);

  PatternNotes notes;
  Tally t;
  for (const Level& lo : levels) {
    for (int64_t d = -2; d <= 2; ++d) {  // dJ of -1, -1/2, 0, +1/2, +1
      const auto it = by_twice_j.find(Twice(lo.J) + d);
      if (it == by_twice_j.end()) continue;
      for (const Level* up : it->second) {
        if (!CheckPair(lo, *up, notes, t) && ++t.failures >= 10) {
          FAIL() << "stopped after 10 broken pairs";
        }
      }
    }
  }
  EXPECT_EQ(t.failures, 0);
}

}  // namespace
}  // namespace zeeman
