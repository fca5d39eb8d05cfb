// The exact components of a Zeeman pattern and the effective factors.
#include "core/components.h"

#include <algorithm>
#include <cmath>

#include "core/lande.h"

namespace zeeman {

namespace {

constexpr Real kMaxQuantum = 536870912.0;  // 2^29, as CheckJLS

// Exact arithmetic with one Error for the whole expression: the first
// operation whose result does not fit keeps its Error (and gives 0), and
// `ok` is false from then on.
struct Exact {
  bool ok = true;
  Error error;
  Rat Add(Rat a, Rat b) { return Check(RatAdd(a, b)); }
  Rat Sub(Rat a, Rat b) { return Check(RatSub(a, b)); }
  Rat Mul(Rat a, Rat b) { return Check(RatMul(a, b)); }
  Rat Div(Rat a, Rat b) { return Check(RatDiv(a, b)); }

 private:
  Rat Check(Result<Rat>&& r) {
    if (r.ok()) [[likely]] return *r;
    Fail(std::move(r).error());
    return Rat{};
  }
  // Off the path of the results that fit.
  [[gnu::noinline, gnu::cold]] void Fail(Error&& e) {
    if (ok) error = std::move(e);
    ok = false;
  }
};

// J, L or S from a Real: whole or half-whole, at most 2^29.
Result<Rat> ToRat(Real x) {
  if (!(std::fabs(x) <= kMaxQuantum)) return ParseError("the quantum numbers are too large");
  const Real twice = 2 * x;
  if (twice != std::trunc(twice)) {
    return ParseError("the quantum numbers are not whole or half-whole");
  }
  return RatHalves(static_cast<std::int64_t>(twice));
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

Result<ExactLevel> MakeExactLevel(Real J, Real L, Real S) {
  const Result<Rat> j = ToRat(J), l = ToRat(L), s = ToRat(S);
  if (!j.ok()) return j.error();
  if (!l.ok()) return l.error();
  if (!s.ok()) return s.error();
  ExactLevel level;
  level.J = *j;
  level.L = *l;
  level.S = *s;
  level.problem = LevelProblem(J, L, S);
  if (level.problem.ok()) {
    const Result<TFrac> f = LandeFrac(J, L, S);
    const Result<Rat> g = f.ok() ? MakeRat(f->Num, f->Den) : Result<Rat>(f.error());
    if (!g.ok()) return g.error();
    level.g = *g;
  }
  return level;
}

Error TransitionProblem(const ExactLevel& lower, const ExactLevel& upper) {
  if (!lower.problem.ok() && !upper.problem.ok()) {
    return ParseError("neither level exists in LS coupling");
  }
  if (!lower.problem.ok()) return ParseError("the lower level does not exist in LS coupling");
  if (!upper.problem.ok()) return ParseError("the upper level does not exist in LS coupling");
  if (IsWhole(lower.J) != IsWhole(upper.J)) {
    return ParseError("one J is whole and the other half-whole");
  }
  const Result<Rat> dJ = RatSub(upper.J, lower.J);
  if (!dJ.ok() || dJ->num > 1 || dJ->num < -1) return ParseError("J changes by more than 1");
  if (lower.J.num == 0 && upper.J.num == 0) return ParseError("J = 0 to J = 0 has no line");
  return {};
}

Result<std::vector<ZeemanComponent>> ZeemanComponentsReference(const ExactLevel& lower,
                                                               const ExactLevel& upper) {
  if (Error problem = TransitionProblem(lower, upper); !problem.ok()) return problem;
  Exact x;
  std::vector<ZeemanComponent> out;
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
      c.shift = upper.g * mu - lower.g * ml;
      c.strength = w;  // normalised below
      sums[q + 1] = x.Add(sums[q + 1], w);
      out.push_back(c);
    }
  }
  for (ZeemanComponent& c : out) c.strength = x.Div(c.strength, sums[c.dM + 1]);
  if (!x.ok) return std::move(x.error);
  std::sort(out.begin(), out.end(), ComponentBefore);
  return out;
}

namespace {

// The fast path's bounds: factors of 31-bit numerators and denominators and
// J below 2^19, so that every product below stays within 128 bits (the
// shifts' numerators below 2^84) and every strength's within 64.
constexpr std::int64_t kFastFactor = std::int64_t{1} << 31;
constexpr std::int64_t kFastTwiceJ = std::int64_t{1} << 20;

bool FastFactor(const BigRat& g) {
  if (!g.fits()) return false;
  const Rat r = g.small();
  return r.num > -kFastFactor && r.num < kFastFactor && r.den < kFastFactor;
}

// Four times the strength of Ml -> Ml + q (Weight), from 2J and 2Ml: J +- M
// are whole, so each case is a product of integers.
std::int64_t TwiceWeight(int dJ, int q, std::int64_t j2, std::int64_t m2) {
  const std::int64_t plus = (j2 + m2) / 2, minus = (j2 - m2) / 2;  // J + M, J - M
  if (dJ > 0) {
    if (q == 0) return (j2 + 2) * (j2 + 2) - m2 * m2;
    const std::int64_t jm = q > 0 ? plus : minus;
    return (jm + 1) * (jm + 2);
  }
  if (dJ == 0) {
    if (q == 0) return m2 * m2;
    return q > 0 ? minus * (plus + 1) : plus * (minus + 1);
  }
  if (q == 0) return j2 * j2 - m2 * m2;
  const std::int64_t jm = q > 0 ? minus : plus;
  return jm * (jm - 1);
}

// A reduced value of an exact quotient that fits 128 bits.
BigRat Quotient(__int128 num, __int128 den) {
  if (const Result<Rat> r = MakeRat(num, den); r.ok()) return *r;
  return BigRat::Of(num, den);
}

// ZeemanComponents for factors and J within the fast bounds, in 64- and
// 128-bit integers: each value reduced once, the components made in their
// order.  Within one dM the shift gu*q + (gu - gl)*Ml is monotonic in Ml,
// so Ml runs up where gu >= gl and down where gu < gl.
std::vector<ZeemanComponent> FastComponents(const ExactLevel& lower, const ExactLevel& upper) {
  const Rat gl = lower.g.small(), gu = upper.g.small();
  const std::int64_t jl2 = 2 * lower.J.num / lower.J.den, ju2 = 2 * upper.J.num / upper.J.den;
  const int dJ = static_cast<int>((ju2 - jl2) / 2);
  // shift = (gu.num * gl.den * 2Mu - gl.num * gu.den * 2Ml) / (2 gu.den gl.den)
  const __int128 ua = static_cast<__int128>(gu.num) * gl.den;
  const __int128 la = static_cast<__int128>(gl.num) * gu.den;
  const __int128 den = static_cast<__int128>(2) * gu.den * gl.den;
  const bool up = !RatLess(gu, gl);
  std::vector<ZeemanComponent> out;
  out.reserve(static_cast<std::size_t>(3 * (jl2 + 1)));
  for (int q = -1; q <= 1; ++q) {
    const std::size_t first = out.size();
    __int128 sum = 0;
    for (std::int64_t i = 0; i <= jl2; ++i) {
      const std::int64_t ml2 = up ? i * 2 - jl2 : jl2 - i * 2;
      const std::int64_t mu2 = ml2 + 2 * q;
      if (mu2 > ju2 || mu2 < -ju2) continue;
      const std::int64_t w = TwiceWeight(dJ, q, jl2, ml2);
      if (w == 0) continue;
      ZeemanComponent& c = out.emplace_back();
      c.Ml = RatHalves(ml2);
      c.Mu = RatHalves(mu2);
      c.dM = q;
      c.shift = Quotient(ua * mu2 - la * ml2, den);
      c.strength = Rat{w, 1};  // normalised below
      sum += w;
    }
    for (std::size_t k = first; k < out.size(); ++k) {
      out[k].strength = *MakeRat(out[k].strength.num, sum);
    }
  }
  return out;
}

}  // namespace

Result<std::vector<ZeemanComponent>> ZeemanComponents(const ExactLevel& lower,
                                                      const ExactLevel& upper) {
  if (Error problem = TransitionProblem(lower, upper); !problem.ok()) return problem;
  const auto small_j = [](Rat j) { return j.num >= 0 && 2 * j.num / j.den < kFastTwiceJ; };
  if (FastFactor(lower.g) && FastFactor(upper.g) && small_j(lower.J) && small_j(upper.J)) {
    return FastComponents(lower, upper);
  }
  return ZeemanComponentsReference(lower, upper);
}

namespace {

// J(J+1).
BigRat Casimir(Rat j) { return BigRat(j) * (BigRat(j) + RatInt(1)); }

}  // namespace

Result<BigRat> EffectiveGReference(const ExactLevel& lower, const ExactLevel& upper) {
  if (Error problem = TransitionProblem(lower, upper); !problem.ok()) return problem;
  const BigRat mean = Rat{1, 2} * (lower.g + upper.g);
  const BigRat spread = (lower.g - upper.g) * (Casimir(lower.J) - Casimir(upper.J));
  return mean + Rat{1, 4} * spread;
}

Result<BigRat> SecondOrderGReference(const ExactLevel& lower, const ExactLevel& upper) {
  Result<BigRat> geff = EffectiveGReference(lower, upper);
  if (!geff.ok()) return geff;
  const BigRat s = Casimir(upper.J) + Casimir(lower.J);
  const BigRat d = Casimir(upper.J) - Casimir(lower.J);
  const BigRat dg = upper.g - lower.g;
  const BigRat bracket = RatInt(16) * s - RatInt(7) * (d * d) - RatInt(4);
  const BigRat delta = Rat{1, 80} * (dg * dg * bracket);
  return *geff * *geff - delta;
}

namespace {

// The closed forms' fast path: factors of 16-bit numerators and
// denominators and 2J below 2^13 keep the products below within 128 bits.
constexpr std::int64_t kFactorBound = std::int64_t{1} << 16;
constexpr std::int64_t kTwiceJBound = std::int64_t{1} << 13;

bool SmallFactor(const BigRat& g) {
  if (!g.fits()) return false;
  const Rat r = g.small();
  return r.num > -kFactorBound && r.num < kFactorBound && r.den < kFactorBound;
}

// With gl = a/b, gu = c/d and 4J(J+1) = 2J(2J + 2) of each level:
// g_eff = (8(ad + cb) + (ad - cb)(4Cl - 4Cu)) / 16bd and
// G = (5 N^2 - (cb - ad)^2 (64(4Cu + 4Cl) - 7(4Cu - 4Cl)^2 - 64)) / 1280 b^2 d^2,
// N the numerator of g_eff.
struct ClosedForms {
  __int128 ad, cb, cl4, cu4, bd;
};

bool FastForms(const ExactLevel& lower, const ExactLevel& upper, ClosedForms& f) {
  if (!SmallFactor(lower.g) || !SmallFactor(upper.g)) return false;
  const std::int64_t jl2 = 2 * lower.J.num / lower.J.den, ju2 = 2 * upper.J.num / upper.J.den;
  if (jl2 >= kTwiceJBound || ju2 >= kTwiceJBound) return false;
  const Rat gl = lower.g.small(), gu = upper.g.small();
  f.ad = static_cast<__int128>(gl.num) * gu.den;
  f.cb = static_cast<__int128>(gu.num) * gl.den;
  f.bd = static_cast<__int128>(gl.den) * gu.den;
  f.cl4 = static_cast<__int128>(jl2) * (jl2 + 2);
  f.cu4 = static_cast<__int128>(ju2) * (ju2 + 2);
  return true;
}

__int128 GEffNumerator(const ClosedForms& f) {
  return 8 * (f.ad + f.cb) + (f.ad - f.cb) * (f.cl4 - f.cu4);
}

}  // namespace

Result<BigRat> EffectiveG(const ExactLevel& lower, const ExactLevel& upper) {
  if (Error problem = TransitionProblem(lower, upper); !problem.ok()) return problem;
  ClosedForms f;
  if (!FastForms(lower, upper, f)) return EffectiveGReference(lower, upper);
  return BigRat::Of(GEffNumerator(f), 16 * f.bd);
}

Result<BigRat> SecondOrderG(const ExactLevel& lower, const ExactLevel& upper) {
  if (Error problem = TransitionProblem(lower, upper); !problem.ok()) return problem;
  ClosedForms f;
  if (!FastForms(lower, upper, f)) return SecondOrderGReference(lower, upper);
  const __int128 n = GEffNumerator(f), dg = f.cb - f.ad, dc = f.cu4 - f.cl4;
  const __int128 bracket = 64 * (f.cu4 + f.cl4) - 7 * dc * dc - 64;
  return BigRat::Of(5 * n * n - dg * dg * bracket, 1280 * f.bd * f.bd);
}

}  // namespace zeeman
