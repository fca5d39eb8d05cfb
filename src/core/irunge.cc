// The integer Runge pattern: the pattern of one transition as numerators over
// a common position denominator (the Runge fraction) and a common intensity
// denominator, computed exactly from the factors as fractions.
#include "core/irunge.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/lande.h"
#include "core/shape.h"

namespace zeeman {

namespace {

constexpr Real kNormTolerance = 1E-4;

// Both factors over one denominator D, and the scale k that makes every
// magnetic quantum number whole (positions are then over k*D).
struct Scaled {
  std::int64_t nL, nU, D;
  std::int64_t k, KL, KU;
};

bool Mul(std::int64_t a, std::int64_t b, std::int64_t& r) {
  return !__builtin_mul_overflow(a, b, &r);
}

bool Abs(std::int64_t a, std::int64_t& r) {
  if (a == INT64_MIN) return false;
  r = a < 0 ? -a : a;
  return true;
}

// Brings the factors to their common denominator.  False when a position
// numerator of the transition could leave the 64-bit range (factors with
// members far beyond any level's).
bool ScaleFactors(Real JL, Real JU, TFrac lower, TFrac upper, Scaled& s) {
  if (lower.Num == INT64_MIN || lower.Den == INT64_MIN ||
      upper.Num == INT64_MIN || upper.Den == INT64_MIN) {
    return false;
  }
  const std::int64_t g0 = GCD(lower.Den, upper.Den);  // not 0: Den never is
  const std::int64_t uq = upper.Den / g0;
  const std::int64_t lq = lower.Den / g0;
  if (!Mul(uq, lower.Num, s.nL) || !Mul(lq, upper.Num, s.nU) ||
      !Mul(uq, lower.Den, s.D)) {
    return false;
  }
  const Real jmin = JU < JL ? JU : JL;
  s.k = jmin - std::trunc(jmin) == 0 ? 1 : 2;
  s.KL = std::llround(static_cast<Real>(s.k) * JL);
  s.KU = std::llround(static_cast<Real>(s.k) * JU);
  // Every scaled magnetic quantum number lies within k * (max J + 1); a
  // position numerator is at most (|nL| + |nU|) times that.
  std::int64_t aL, aU, sum, bound, den;
  const std::int64_t kmax = (s.KL > s.KU ? s.KL : s.KU) + s.k;
  // The reduction takes the magnitude of a divisor of these values, so none
  // may be the smallest 64-bit integer.
  return Abs(s.nL, aL) && Abs(s.nU, aU) &&
         !__builtin_add_overflow(aL, aU, &sum) && Mul(sum, kmax, bound) &&
         Mul(s.k, s.D, den) && den != INT64_MIN;
}

// The loops below run over the scaled magnetic quantum numbers k*M, which
// are whole: ShapeFits has made both J non-negative and either both whole
// or both half-whole, so KL = k*JL and KU = k*JU exactly and stepping M by 1
// steps k*M by k.

// One pi entry per M >= 0 that both levels have: M from Jmin - trunc(Jmin)
// (0 or 1/2) up to Jmin.
void FillPi(TIRunge& p, int dJ, const Scaled& s) {
  p.NPI = 0;
  p.NCOMP = 0;
  const std::int64_t kmin = s.KU < s.KL ? s.KU : s.KL;
  const std::int64_t step = s.nL - s.nU < 0 ? s.nU - s.nL : s.nL - s.nU;
  for (std::int64_t m = kmin % s.k; m <= kmin; m += s.k) {
    const int i = p.NPI;
    p.NPI = p.NPI + 1;
    p.NCOMP = p.NPI;
    p.Shift[i] = step * m;
    std::int64_t inten;
    if (dJ < 0) {
      inten = 4 * (s.KL + m) * (s.KL - m);
    } else if (dJ == 0) {
      inten = 4 * m * m;
    } else {
      inten = 4 * (s.KU + m) * (s.KU - m);
    }
    if (s.nU == s.nL && m != 0) inten = inten * 2;
    p.Inten[i] = inten;
    if (inten == 0) {
      p.NPI = p.NPI - 1;
      p.NCOMP = p.NPI;
    }
  }
}

// One sigma entry per ML from JL downward, for MU = ML - 1 down to -JU;
// a = k*ML, b = k*MU.
void FillSigma(TIRunge& p, int dJ, const Scaled& s) {
  const std::int64_t k = s.k;
  const std::int64_t KL = s.KL;
  for (std::int64_t a = KL, b = KL - k; b >= -s.KU; a -= k, b -= k) {
    const int i = p.NCOMP;
    p.NCOMP = p.NCOMP + 1;
    p.Shift[i] = s.nL * a - s.nU * b;
    if (dJ < 0) {
      p.Inten[i] = (KL + a) * (KL + a - k);
    } else if (dJ == 0) {
      p.Inten[i] = (KL + a) * (KL - a + k);
    } else {
      p.Inten[i] = (KL - a + k) * (KL - a + 2 * k);
    }
  }
}

void Merge(TIRunge& p) {
  auto equal = [](std::int64_t a, std::int64_t b) { return a == b; };
  const int npi = MergeNeighbours(p.Shift, p.Inten, 0, p.NPI, 0, equal);
  p.NCOMP = MergeNeighbours(p.Shift, p.Inten, p.NPI, p.NCOMP, npi, equal);
  p.NPI = npi;
}

std::uint64_t Magnitude(std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  return v < 0 ? 0 - u : u;
}

// Euclid's algorithm on magnitudes, not both 0.
std::uint64_t MagnitudeGcd(std::uint64_t a, std::uint64_t b) {
  while (b != 0) {
    const std::uint64_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

// A divisor d > 0 prepared for tests of divisibility and exact divisions
// without a division: d = 2^twos * odd, and `inverse` is the inverse of odd
// modulo 2^64.  A multiple of odd times the inverse is its exact quotient;
// any other number gives a product above UINT64_MAX / odd.
struct ExactDivisor {
  int twos;
  std::uint64_t inverse;
  std::uint64_t max_quotient;
};

ExactDivisor DivisorOf(std::uint64_t d) {
  const int twos = std::countr_zero(d);
  const std::uint64_t odd = d >> twos;
  // Newton's step doubles the correct low bits; odd * odd = 1 mod 8 gives 3.
  std::uint64_t x = odd;
  for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
  return {twos, x, UINT64_MAX / odd};
}

bool Divides(const ExactDivisor& d, std::uint64_t m) {
  const std::uint64_t low = (std::uint64_t{1} << d.twos) - 1;
  return (m & low) == 0 && (m >> d.twos) * d.inverse <= d.max_quotient;
}

std::int64_t DivideExact(std::int64_t v, const ExactDivisor& d) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(v >> d.twos) *
                                   d.inverse);
}

// Divides the denominator and all numerators by their greatest common
// divisor.  GCD, from the denominator through the entries, would give that
// divisor or its negative (its remainders truncate); only the magnitude is
// divided by, so the magnitudes are taken at once.  A numerator that the
// divisor so far divides leaves it as it is, which is tested by a product;
// once it is 1 there is nothing to divide.
void Reduce(std::int64_t* num, int n, std::int64_t& den) {
  std::uint64_t g = Magnitude(den);  // not 0
  ExactDivisor d = DivisorOf(g);
  for (int i = 0; i < n && g != 1; ++i) {
    const std::uint64_t m = Magnitude(num[i]);
    if (Divides(d, m)) continue;
    g = MagnitudeGcd(g, m);
    d = DivisorOf(g);
  }
  if (g == 1) return;
  den = DivideExact(den, d);
  for (int i = 0; i < n; ++i) num[i] = DivideExact(num[i], d);
}

// The shifts of factors that differ: the pi entries kept (the last `npi`
// of M = m0 ... Jmin, scaled) at step * M, the sigma entries at
// nL * a - nU * (a - k) for a = KL, KL - k, ...; all divided by the common
// divisor of the denominator, the first term and the step of both
// progressions, and the sigma block written backwards when `reversed`.
// The values and steps stay within ScaleFactors' bound.
void ClosedFormShifts(TIRunge& p, const Scaled& s, const IRungeRow& row) {
  const std::int64_t kmin = s.KU < s.KL ? s.KU : s.KL;
  const std::int64_t step = s.nL - s.nU < 0 ? s.nU - s.nL : s.nL - s.nU;
  const int nsigma = row.ncomp - row.npi;
  const std::int64_t pi_first = step * (kmin - (row.npi - 1) * s.k);
  const std::int64_t pi_step = step * s.k;
  const std::int64_t sigma_first = s.nL * s.KL - s.nU * (s.KL - s.k);
  const std::int64_t sigma_step = (s.nL - s.nU) * s.k;  // first minus second
  std::uint64_t g = Magnitude(s.k * s.D);
  if (row.npi > 0) g = MagnitudeGcd(g, Magnitude(pi_first));
  if (row.npi > 1) g = MagnitudeGcd(g, Magnitude(pi_step));
  if (nsigma > 0) g = MagnitudeGcd(g, Magnitude(sigma_first));
  if (nsigma > 1) g = MagnitudeGcd(g, Magnitude(sigma_step));
  const auto gs = static_cast<std::int64_t>(g);  // at most |k D|, not 0
  p.ShiftDen = s.k * s.D / gs;
  std::int64_t v = pi_first / gs;
  for (int i = 0; i < row.npi; ++i, v += pi_step / gs) p.Shift[i] = v;
  v = sigma_first / gs;
  const std::int64_t down = sigma_step / gs;
  if (row.reversed) {
    for (int i = row.ncomp - 1; i >= row.npi; --i, v -= down) p.Shift[i] = v;
  } else {
    for (int i = row.npi; i < row.ncomp; ++i, v -= down) p.Shift[i] = v;
  }
}

// The checks both exact patterns make first, with their notes, in this
// order: J whole or half-whole, both factors real fractions in range, a
// shape of line, factors that scale within 64 bits.  True with `dJ` and
// `s` set.
bool PatternGuards(Real JL, Real JU, TFrac lower, TFrac upper, PatternNotes& notes,
                   int& dJ, Scaled& s) {
  if (!IsHalfWhole(JL) || !IsHalfWhole(JU)) {
    notes.Add(NoteKind::kIRungeBadJ, JL, JU);
    return false;
  }
  // LandeFrac never makes a zero denominator; a fraction that has one is no
  // factor at all.
  if (lower.Den == 0 || upper.Den == 0) return false;
  const Real GU = static_cast<Real>(upper.Num) / static_cast<Real>(upper.Den);
  const Real GL = static_cast<Real>(lower.Num) / static_cast<Real>(lower.Den);
  if (!FactorsInRange(GL, GU)) {
    notes.Add(NoteKind::kIRungeBadFactors, GL, GU);
    return false;
  }
  return ShapeFits(JL, JU, dJ) && ScaleFactors(JL, JU, lower, upper, s);
}

}  // namespace

bool SetIRUNGE(TIRunge& pattern, Real JL, Real JU, TFrac lower, TFrac upper,
               PatternNotes& notes) {
  int dJ = 0;
  Scaled s;
  if (!PatternGuards(JL, JU, lower, upper, notes, dJ, s)) return false;

  pattern.ShiftDen = s.k * s.D;
  FillPi(pattern, dJ, s);
  FillSigma(pattern, dJ, s);
  Merge(pattern);

  // The pi entry at 0 stands for one line, every other entry for two.
  std::int64_t P = 0;
  for (int i = 0; i < pattern.NPI; ++i) {
    P = P + (pattern.Shift[i] == 0 ? pattern.Inten[i] / 2 : pattern.Inten[i]);
  }
  std::int64_t Q = 0;
  for (int i = pattern.NPI; i < pattern.NCOMP; ++i) Q = Q + pattern.Inten[i];
  const Real ratio = static_cast<Real>(P) / static_cast<Real>(Q);
  if (std::fabs(ratio - 1.0) > kNormTolerance) {
    notes.Add(NoteKind::kIRungeNorm, (ratio - 1.0) * 100.0);
  }
  pattern.IntenDen = 2 * (P + Q);

  Reduce(pattern.Shift, pattern.NCOMP, pattern.ShiftDen);
  Reduce(pattern.Inten, pattern.NCOMP, pattern.IntenDen);
  return true;
}

void OrderSigma(TIRunge& pattern) {
  int lo = pattern.NPI;
  int hi = pattern.NCOMP - 1;
  if (lo < 0 || hi >= kMaxEntries || lo >= hi) return;
  if (pattern.Inten[lo] < pattern.Inten[hi]) {
    for (; hi > lo; ++lo, --hi) {
      std::int64_t t = pattern.Shift[lo];
      pattern.Shift[lo] = pattern.Shift[hi];
      pattern.Shift[hi] = t;
      t = pattern.Inten[lo];
      pattern.Inten[lo] = pattern.Inten[hi];
      pattern.Inten[hi] = t;
    }
  }
}

void CalcGEff(const TIRunge& pattern, Real& G) {
  G = 0;
  // SetIRUNGE never leaves a denominator at 0; a record that has one has no
  // effective g to give, and stays at 0.
  if (pattern.ShiftDen == 0 || pattern.IntenDen == 0) return;
  const EntryRange r = EntriesOf(pattern);
  const Real shift_den = static_cast<Real>(pattern.ShiftDen);
  const Real inten_den = static_cast<Real>(pattern.IntenDen);
  for (int i = r.npi; i < r.ncomp; ++i) {
    const Real q = static_cast<Real>(pattern.Inten[i]) / inten_den;
    const Real p = static_cast<Real>(pattern.Shift[i]) / shift_den;
    G = p * q + G;
  }
  G = G * 4.0;
}

namespace {

// The row's slot: 2 JL and JU - JL; -1 outside the table.
int RowKey(Real JL, Real JU) {
  if (!IsHalfWhole(JL) || !(JL >= 0) || !(2 * JL <= kIRungeMaxTwiceJ)) return -1;
  const Real d = JU - JL;
  if (d != -1 && d != 0 && d != 1) return -1;
  return static_cast<int>(2 * JL) * 3 + static_cast<int>(d) + 1;
}

// The row by SetIRUNGE and OrderSigma themselves, with factors 1 and 2.
bool MakeRow(Real JL, Real JU, IRungeRow& row) {
  TIRunge p;
  if (!SetIRUNGE(p, JL, JU, TFrac{1, 1}, TFrac{2, 1}, row.notes)) return false;
  const int lo = p.NPI, hi = p.NCOMP - 1;
  row.reversed = lo < hi && p.Inten[lo] < p.Inten[hi];
  OrderSigma(p);
  row.npi = p.NPI;
  row.ncomp = p.NCOMP;
  row.den = p.IntenDen;
  row.inten.assign(p.Inten, p.Inten + p.NCOMP);
  for (int i = p.NPI; i < p.NCOMP; ++i) {
    row.sigma_sum += p.Inten[i];
    row.sigma_moment += (i - p.NPI) * p.Inten[i];
  }
  return true;
}

}  // namespace

IRungeRows::IRungeRows()
    : rows_(static_cast<IRungeRow**>(std::calloc(kIRungeRowKeys, sizeof(IRungeRow*)))),
      none_(static_cast<bool*>(std::calloc(kIRungeRowKeys, sizeof(bool)))) {}

IRungeRows::~IRungeRows() {
  if (rows_ != nullptr) {
    for (int i = 0; i < kIRungeRowKeys; ++i) delete rows_[i];
  }
  std::free(rows_);
  std::free(none_);
}

const IRungeRow* IRungeRows::Find(Real JL, Real JU) {
  const int key = RowKey(JL, JU);
  if (key < 0 || rows_ == nullptr || none_ == nullptr || none_[key]) return nullptr;
  if (rows_[key] != nullptr) return rows_[key];
  auto* row = new (std::nothrow) IRungeRow;
  if (row == nullptr) return nullptr;
  bool made = false;
  try {
    made = MakeRow(JL, JU, *row);
  } catch (const std::bad_alloc&) {
    delete row;
    return nullptr;  // SetIRUNGE in full then
  }
  if (!made) {
    delete row;
    none_[key] = true;
    return nullptr;
  }
  row->key = key;
  rows_[key] = row;
  return row;
}

bool SetOrderedIRUNGE(TIRunge& pattern, Real JL, Real JU, TFrac lower, TFrac upper,
                      IRungeRows& rows, PatternNotes& notes, const IRungeRow*& row_used) {
  return SetOrderedIRUNGE(pattern, JL, JU, lower, upper, rows.Find(JL, JU), notes, row_used);
}

bool SetOrderedIRUNGE(TIRunge& pattern, Real JL, Real JU, TFrac lower, TFrac upper,
                      const IRungeRow* found, PatternNotes& notes, const IRungeRow*& row_used) {
  row_used = nullptr;
  int dJ = 0;
  Scaled s;
  if (!PatternGuards(JL, JU, lower, upper, notes, dJ, s)) return false;
  const IRungeRow* row = s.nL == s.nU ? nullptr : found;
  if (row == nullptr) {
    // The guards passed and add nothing when SetIRUNGE runs them again.
    if (!SetIRUNGE(pattern, JL, JU, lower, upper, notes)) return false;
    OrderSigma(pattern);
    return true;
  }
  ClosedFormShifts(pattern, s, *row);
  pattern.NPI = row->npi;
  pattern.NCOMP = row->ncomp;
  pattern.IntenDen = row->den;
  std::copy(row->inten.begin(), row->inten.end(), pattern.Inten);
  for (int i = 0; i < row->notes.count; ++i) {
    const PatternNote& n = row->notes.note[i];
    notes.Add(n.kind, n.a, n.b);
  }
  row_used = row;
  return true;
}

namespace {

using Wide = __int128;

Wide WideMagnitude(Wide v) { return v < 0 ? -v : v; }

// Twice the distance of y / t (t > 0) from the nearest odd integer and from
// 0, times t: how far 2000 G lies from a boundary of three decimals.
Wide BoundaryDistance(Wide y, Wide t) {
  Wide q = y / t, rem = y % t;
  if (rem < 0) rem += t, --q;
  Wide dist = (q & 1) != 0 ? (rem < 2 * t - rem ? rem : 2 * t - rem) : t - rem;
  const Wide zero = WideMagnitude(y);
  return zero < dist ? zero : dist;
}

}  // namespace

bool GEffForThreeDecimals(const TIRunge& pattern, const IRungeRow& row, Real& G) {
  const int nsigma = row.ncomp - row.npi;
  if (nsigma <= 0 || row.npi < 0 || row.ncomp > kMaxEntries || pattern.ShiftDen == 0 ||
      row.den <= 0) {
    return false;
  }
  // Bounds that keep every product below within 128 bits.
  constexpr std::uint64_t k31 = std::uint64_t{1} << 31, k40 = std::uint64_t{1} << 40;
  const std::int64_t a = pattern.Shift[row.npi];
  const std::int64_t d = nsigma > 1 ? pattern.Shift[row.npi + 1] - a : 0;
  if (Magnitude(a) >= k40 || Magnitude(d) >= k40 || Magnitude(pattern.ShiftDen) >= k31 ||
      static_cast<std::uint64_t>(row.den) >= k31 || row.sigma_sum < 0 ||
      static_cast<std::uint64_t>(row.sigma_sum) >= k31 || row.sigma_moment < 0 ||
      static_cast<std::uint64_t>(row.sigma_moment) >= k40) {
    return false;
  }
  const Wide last = Wide{a} + Wide{nsigma - 1} * d;
  const Wide n = Wide{a} * row.sigma_sum + Wide{d} * row.sigma_moment;
  const Wide t = Wide{static_cast<std::int64_t>(Magnitude(pattern.ShiftDen))} * row.den;
  const Wide y = (pattern.ShiftDen < 0 ? -n : n) * 8000;  // 2000 G = y / t
  // CalcGEff's error in 2000 G, times t: below 8000 (nsigma + 3) m sum 2^-53
  // for positions up to m in magnitude; taken as (nsigma + 8) 2^-52.
  const Wide m = WideMagnitude(a) > WideMagnitude(last) ? WideMagnitude(a) : WideMagnitude(last);
  const Wide err = Wide{8000} * (nsigma + 8) * m * row.sigma_sum;
  const Wide dist = BoundaryDistance(y, t);
  if (dist == 0 || (dist << 52) <= err) return false;
  G = static_cast<Real>(y) / static_cast<Real>(t) / 2000.0;
  return true;
}

}  // namespace zeeman
