// Quantum-number check and Lande factors of one LS level.
#include "core/lande.h"

#include <cmath>

namespace zeeman {

namespace {

// Largest |J|, |L|, |S| taken.  Designations reach 99; the bound keeps the
// scaled integers of LandeFrac (at most 2^30) and their products within
// 64 bits for any argument.
constexpr Real kMaxQuantum = 536870912.0;  // 2^29

Real Frac(Real x) { return x - std::trunc(x); }

bool InDomain(Real x) { return std::fabs(x) <= kMaxQuantum; }  // false for NaN

}  // namespace

bool CheckJLS(Real J, Real L, Real S) {
  if (!InDomain(J) || !InDomain(L) || !InDomain(S)) return false;
  if (L - S > J) return false;
  if (L + S < J) return false;
  if (J + L < S) return false;
  if (Frac(J) != Frac(S)) return false;
  if (Frac(2 * J) > 0) return false;
  if (Frac(2 * S) > 0) return false;
  if (Frac(L) > 0) return false;
  if (J < 0) return false;
  if (S < 0) return false;
  if (L < 0) return false;
  return true;
}

Error LevelProblem(Real J, Real L, Real S) {
  if (CheckJLS(J, L, S)) return {};
  if (S < 0) return ParseError("the multiplicity is below 1");
  if (J < 0) return ParseError("J is negative");
  // Not !InDomain: a NaN comes to the last two reasons.
  if (std::fabs(J) > kMaxQuantum || std::fabs(L) > kMaxQuantum || std::fabs(S) > kMaxQuantum) {
    return ParseError("the quantum numbers are too large");
  }
  if (Frac(J) != Frac(S)) return ParseError("J and S are not both whole or both half-whole");
  return ParseError("J lies outside |L - S| ... L + S");
}

Result<Real> LandeG(Real J, Real L, Real S) {
  if (!CheckJLS(J, L, S)) return LevelProblem(J, L, S);
  if (J == 0) return Real{0};
  Real P = (J + 1) * J - (L + 1) * L;
  P = P + (S + 1) * S;
  Real Q = (2 * J) * (J + 1);
  return P / Q + 1;
}

Result<TFrac> LandeFrac(Real J, Real L, Real S) {
  if (!CheckJLS(J, L, S)) return LevelProblem(J, L, S);
  std::int64_t num = 0;
  std::int64_t den = 1;
  if (J != 0) {
    const std::int64_t k = Frac(J) == 0 ? 1 : 2;
    const std::int64_t j = std::llround(static_cast<Real>(k) * J);
    const std::int64_t s = std::llround(static_cast<Real>(k) * S);
    const std::int64_t l = std::llround(static_cast<Real>(k) * L);
    den = (j + k) * (2 * j);
    num = (j + k) * j - (l + k) * l + (s + k) * s + den;
  }
  const std::int64_t d = GCD(den, num);
  return TFrac{num / d, den / d};
}

std::int64_t GCD(std::int64_t A, std::int64_t B) {
  while (B != 0) {
    // A rem B truncates like the division; a divisor of -1 leaves no
    // remainder (and must not reach the operator for the smallest A).
    const std::int64_t r = B == -1 ? 0 : A % B;
    A = B;
    B = r;
  }
  return A;
}

}  // namespace zeeman
