// Invariants of the pattern records, shared by the fuzz targets and the
// exhaustive level-pair test.
//
// Each check returns nullptr when the record keeps its invariants, otherwise
// a short text naming the first one broken.  They read only the fields that a
// true result sets, and add up numerators in 128 bits, so that a check never
// overflows itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/pattern.h"

namespace zeeman::checks {

using Int128 = __int128;

// |v|, also for the smallest 64-bit integer.
inline std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// The greatest common divisor of the magnitudes (0 for 0 and 0).
inline std::uint64_t Gcd(std::uint64_t a, std::uint64_t b) {
  while (b != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

inline std::uint64_t GcdOf(std::int64_t a, std::int64_t b) {
  return Gcd(Magnitude(a), Magnitude(b));
}

inline bool CountsOk(int npi, int ncomp) {
  // A true result has at least one sigma entry.
  return ncomp >= 1 && ncomp <= kMaxEntries && npi >= 0 && npi < ncomp;
}

// The real pattern of a true SetRUNGE.
inline const char* CheckRunge(const TRunge& p) {
  if (!CountsOk(p.NPI, p.NCOMP)) return "counts out of range";
  Real total = 0;
  for (int i = 0; i < p.NCOMP; ++i) {
    if (!std::isfinite(p.Shift[i])) return "shift not finite";
    if (!std::isfinite(p.Inten[i])) return "intensity not finite";
    if (!(p.Inten[i] > 0)) return "intensity not positive";
    const bool pi = i < p.NPI;
    if (pi && p.Shift[i] < 0) return "negative pi shift";
    if (i > 0 && i != p.NPI) {
      const Real d = p.Shift[i] - p.Shift[i - 1];
      if (std::fabs(d) < 1E-4) return "neighbours closer than 1E-4";
      if (pi && d < 0) return "pi shifts decrease";
    }
    total += (pi && p.Shift[i] == 0 ? 1 : 2) * p.Inten[i];
  }
  if (std::fabs(total - 1) > 1E-9) return "intensities do not sum to 1";
  return nullptr;
}

// The integer pattern of a true SetIRUNGE, before OrderSigma.
inline const char* CheckIRunge(const TIRunge& p) {
  if (!CountsOk(p.NPI, p.NCOMP)) return "counts out of range";
  if (p.ShiftDen == 0) return "position denominator 0";
  if (p.IntenDen <= 0) return "intensity denominator not positive";
  Int128 four_sums = 0;  // 2 * IntenDen when the pattern sums to 1
  std::uint64_t g_shift = Magnitude(p.ShiftDen), g_inten = Magnitude(p.IntenDen);
  int sigma_dir = 0;
  for (int i = 0; i < p.NCOMP; ++i) {
    const bool pi = i < p.NPI;
    if (p.Inten[i] <= 0) return "intensity not positive";
    if (pi && p.Shift[i] < 0) return "negative pi numerator";
    if (i > 0 && i != p.NPI) {
      const Int128 d = Int128(p.Shift[i]) - p.Shift[i - 1];
      if (d == 0) return "equal neighbours left unmerged";
      if (pi && d < 0) return "pi numerators decrease";
      const int dir = d > 0 ? 1 : -1;
      if (!pi && sigma_dir != 0 && dir != sigma_dir) return "sigma not monotone";
      if (!pi) sigma_dir = dir;
    }
    four_sums += Int128(pi && p.Shift[i] == 0 ? 2 : 4) * p.Inten[i];
    g_shift = Gcd(g_shift, Magnitude(p.Shift[i]));
    g_inten = Gcd(g_inten, Magnitude(p.Inten[i]));
  }
  if (four_sums != 2 * Int128(p.IntenDen)) return "intensities do not sum to 1";
  if (g_shift != 1) return "positions not in lowest terms";
  if (g_inten != 1) return "intensities not in lowest terms";
  return nullptr;
}

// OrderSigma's result `after` of `before`: the pi block and the denominators
// kept, the sigma block kept or reversed, reversed exactly when its first
// entry was weaker than its last.
inline const char* CheckOrdered(const TIRunge& before, const TIRunge& after) {
  if (after.NCOMP != before.NCOMP || after.NPI != before.NPI ||
      after.ShiftDen != before.ShiftDen || after.IntenDen != before.IntenDen) {
    return "OrderSigma changed counts or denominators";
  }
  const int lo = before.NPI, hi = before.NCOMP - 1;
  const bool reverse = before.Inten[lo] < before.Inten[hi];
  for (int i = 0; i < before.NCOMP; ++i) {
    const int from = (i < lo || !reverse) ? i : lo + hi - i;
    if (after.Shift[i] != before.Shift[from] || after.Inten[i] != before.Inten[from]) {
      return "OrderSigma moved entries wrongly";
    }
  }
  if (after.Inten[lo] < after.Inten[hi]) return "sigma block still weaker first";
  return nullptr;
}

// The effective g of a line from the factors alone:
// (GL + GU)/2 + (GL - GU)/4 * [JL(JL+1) - JU(JU+1)].
inline Real GEffFormula(Real JL, Real GL, Real JU, Real GU) {
  return (GL + GU) / 2 + (GL - GU) / 4 * (JL * (JL + 1) - JU * (JU + 1));
}

inline bool Near(Real a, Real b, Real rel) {
  return std::fabs(a - b) <= rel * (1 + std::fabs(b));
}

// Compares the real pattern `r` with the exact one `x` (before OrderSigma) of
// the same transition.  The real pattern merges neighbours closer than 1E-4
// that the exact one keeps apart, and renormalises after such a merge; the
// exact record is brought to that form first.  Sets `ambiguous` (and passes)
// when a gap lies so close to 1E-4 that rounding decides the merge.
inline const char* CompareRealExact(const TRunge& r, const TIRunge& x,
                                    bool& ambiguous) {
  ambiguous = false;
  static Real shift[kMaxEntries], inten[kMaxEntries];
  int n = 0, npi = 0;
  const Real den = static_cast<Real>(x.ShiftDen);
  for (int i = 0; i < x.NCOMP; ++i) {
    const bool pi = i < x.NPI;
    Real pos = static_cast<Real>(x.Shift[i]) / den;
    if (pi) pos = std::fabs(pos);  // a negative denominator flips the pi side
    const Real w = static_cast<Real>(x.Inten[i]);
    const bool first_of_kind = i == 0 || i == x.NPI;
    if (!first_of_kind) {
      const Real gap = std::fabs(pos - shift[n - 1]);
      if (std::fabs(gap - 1E-4) < 1E-10) ambiguous = true;
      if (gap < 1E-4) {
        inten[n - 1] += w;
        continue;
      }
    }
    shift[n] = pos;
    inten[n] = w;
    ++n;
    if (pi) npi = n;
  }
  if (ambiguous) return nullptr;
  if (r.NCOMP != n || r.NPI != npi) return "real and exact counts differ";
  Real total = 0;
  for (int i = 0; i < n; ++i) {
    total += (i < npi && x.Shift[0] == 0 && i == 0 ? inten[i] / 2 : inten[i]);
  }
  for (int i = 0; i < n; ++i) {
    if (!Near(r.Shift[i], shift[i], 1E-9)) return "real and exact positions differ";
    if (!Near(r.Inten[i], inten[i] / total / 2, 1E-9)) {
      return "real and exact intensities differ";
    }
  }
  return nullptr;
}

}  // namespace zeeman::checks
