// The exact components of a Zeeman pattern and the effective factors.
#include "core/components.h"

#include <algorithm>
#include <cmath>

#include "core/lande.h"

namespace zeeman {

namespace {

constexpr Real kMaxQuantum = 536870912.0;  // 2^29, as CheckJLS

// Exact arithmetic with one flag for the whole expression: an operation
// whose result leaves 64 bits clears `ok` (and gives 0).
struct Exact {
  bool ok = true;
  Rat Add(Rat a, Rat b) { return Check(RatAdd(a, b, r_)); }
  Rat Sub(Rat a, Rat b) { return Check(RatSub(a, b, r_)); }
  Rat Mul(Rat a, Rat b) { return Check(RatMul(a, b, r_)); }
  Rat Div(Rat a, Rat b) { return Check(RatDiv(a, b, r_)); }
  // J(J+1).
  Rat Casimir(Rat j) { return Mul(j, Add(j, RatInt(1))); }

 private:
  Rat Check(bool fine) {
    if (!fine) {
      ok = false;
      return Rat{};
    }
    return r_;
  }
  Rat r_;
};

bool ToRat(Real x, Rat& out) {
  if (!(std::fabs(x) <= kMaxQuantum)) return false;
  const Real twice = 2 * x;
  if (twice != std::trunc(twice)) return false;
  return RatHalves(static_cast<std::int64_t>(twice), out);
}

bool IsWhole(Rat a) { return a.den == 1; }

// The relative strength of Ml -> Ml + q on the common scale of one dJ
// (the squared 3j symbol up to a factor that depends on the J alone).
Rat Weight(Exact& x, int dJ, int q, Rat J, Rat M) {
  const Rat one = RatInt(1), two = RatInt(2), quarter{1, 4};
  if (dJ > 0) {
    const Rat j1 = x.Add(J, one);
    if (q == 0) return x.Sub(x.Mul(j1, j1), x.Mul(M, M));
    const Rat jm = q > 0 ? x.Add(J, M) : x.Sub(J, M);  // J +- M
    return x.Mul(quarter, x.Mul(x.Add(jm, one), x.Add(jm, two)));
  }
  if (dJ == 0) {
    if (q == 0) return x.Mul(M, M);
    const Rat a = q > 0 ? x.Sub(J, M) : x.Add(J, M);
    const Rat b = q > 0 ? x.Add(x.Add(J, M), one) : x.Add(x.Sub(J, M), one);
    return x.Mul(quarter, x.Mul(a, b));
  }
  if (q == 0) return x.Sub(x.Mul(J, J), x.Mul(M, M));
  const Rat jm = q > 0 ? x.Sub(J, M) : x.Add(J, M);  // J -+ M
  return x.Mul(quarter, x.Mul(jm, x.Sub(jm, one)));
}

bool ComponentBefore(const ZeemanComponent& a, const ZeemanComponent& b) {
  if (a.dM != b.dM) return a.dM < b.dM;
  if (!(a.shift == b.shift)) return RatLess(a.shift, b.shift);
  return RatLess(a.Ml, b.Ml);
}

}  // namespace

const char* LevelProblem(Real J, Real L, Real S) {
  if (CheckJLS(J, L, S)) return nullptr;
  if (S < 0) return "the multiplicity is below 1";
  if (J < 0) return "J is negative";
  if (std::fabs(J) > kMaxQuantum || std::fabs(L) > kMaxQuantum ||
      std::fabs(S) > kMaxQuantum) {
    return "the quantum numbers are too large";
  }
  if (J - std::trunc(J) != S - std::trunc(S)) {
    return "J and S are not both whole or both half-whole";
  }
  return "J lies outside |L - S| ... L + S";
}

bool MakeExactLevel(Real J, Real L, Real S, ExactLevel& out) {
  ExactLevel level;
  if (!ToRat(J, level.J) || !ToRat(L, level.L) || !ToRat(S, level.S)) return false;
  level.problem = LevelProblem(J, L, S);
  if (level.problem == nullptr) {
    TFrac f{0, 1};
    LandeFrac(f, J, L, S);
    if (!MakeRat(f.Num, f.Den, level.g)) return false;
  }
  out = level;
  return true;
}

const char* TransitionProblem(const ExactLevel& lower, const ExactLevel& upper) {
  if (lower.problem != nullptr && upper.problem != nullptr) {
    return "neither level exists in LS coupling";
  }
  if (lower.problem != nullptr) return "the lower level does not exist in LS coupling";
  if (upper.problem != nullptr) return "the upper level does not exist in LS coupling";
  if (IsWhole(lower.J) != IsWhole(upper.J)) {
    return "one J is whole and the other half-whole";
  }
  Rat dJ;
  if (!RatSub(upper.J, lower.J, dJ) || dJ.num > 1 || dJ.num < -1) {
    return "J changes by more than 1";
  }
  if (lower.J.num == 0 && upper.J.num == 0) return "J = 0 to J = 0 has no line";
  return nullptr;
}

bool ZeemanComponents(const ExactLevel& lower, const ExactLevel& upper,
                      std::vector<ZeemanComponent>& out) {
  out.clear();
  if (TransitionProblem(lower, upper) != nullptr) return false;
  Exact x;
  const int dJ = static_cast<int>(x.Sub(upper.J, lower.J).num);
  const Rat one = RatInt(1);
  const Rat minus_jl = x.Sub(RatInt(0), lower.J);
  Rat sums[3] = {RatInt(0), RatInt(0), RatInt(0)};
  for (int q = -1; q <= 1 && x.ok; ++q) {
    for (Rat ml = minus_jl; !RatLess(lower.J, ml) && x.ok; ml = x.Add(ml, one)) {
      const Rat mu = x.Add(ml, RatInt(q));
      if (RatLess(upper.J, mu) || RatLess(mu, x.Sub(RatInt(0), upper.J))) continue;
      const Rat w = Weight(x, dJ, q, lower.J, ml);
      if (w.num == 0) continue;
      ZeemanComponent c;
      c.Ml = ml;
      c.Mu = mu;
      c.dM = q;
      c.shift = x.Sub(x.Mul(upper.g, mu), x.Mul(lower.g, ml));
      c.strength = w;  // normalised below
      sums[q + 1] = x.Add(sums[q + 1], w);
      out.push_back(c);
    }
  }
  for (ZeemanComponent& c : out) c.strength = x.Div(c.strength, sums[c.dM + 1]);
  if (!x.ok) {
    out.clear();
    return false;
  }
  std::sort(out.begin(), out.end(), ComponentBefore);
  return true;
}

bool EffectiveG(const ExactLevel& lower, const ExactLevel& upper, Rat& out) {
  if (TransitionProblem(lower, upper) != nullptr) return false;
  Exact x;
  const Rat mean = x.Mul(Rat{1, 2}, x.Add(lower.g, upper.g));
  const Rat spread = x.Mul(x.Sub(lower.g, upper.g),
                           x.Sub(x.Casimir(lower.J), x.Casimir(upper.J)));
  const Rat g = x.Add(mean, x.Mul(Rat{1, 4}, spread));
  if (!x.ok) return false;
  out = g;
  return true;
}

bool SecondOrderG(const ExactLevel& lower, const ExactLevel& upper, Rat& out) {
  Rat geff;
  if (!EffectiveG(lower, upper, geff)) return false;
  Exact x;
  const Rat s = x.Add(x.Casimir(upper.J), x.Casimir(lower.J));
  const Rat d = x.Sub(x.Casimir(upper.J), x.Casimir(lower.J));
  const Rat dg = x.Sub(upper.g, lower.g);
  const Rat bracket = x.Sub(x.Sub(x.Mul(RatInt(16), s), x.Mul(RatInt(7), x.Mul(d, d))),
                            RatInt(4));
  const Rat delta = x.Mul(Rat{1, 80}, x.Mul(x.Mul(dg, dg), bracket));
  const Rat g = x.Sub(x.Mul(geff, geff), delta);
  if (!x.ok) return false;
  out = g;
  return true;
}

}  // namespace zeeman
