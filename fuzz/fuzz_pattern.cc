// Fuzz target: Lande factors and the real and integer Runge patterns.
//
// The first byte picks how the arguments are made from the rest (read by
// ByteReader, bytes.h):
//   0: two levels from small J, L, S (whole and half-whole numbers, also
//      impossible ones), through CheckJLS, LandeG and LandeFrac into both
//      patterns, which must then agree;
//   1: SetRUNGE on arbitrary J and factors (plausible values, values near
//      them, and raw doubles: NaN, infinities, huge and tiny numbers);
//   2: SetIRUNGE on arbitrary J and fractions (small members and raw 64-bit
//      ones).
// CheckRUNGE must give SetRUNGE's result and notes, SetOrderedIRUNGE (its
// rows kept from input to input) SetIRUNGE's and OrderSigma's.
// Every true result must keep the record invariants (pattern_checks.h); every
// false one must leave the record as it was.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "bytes.h"
#include "check.h"
#include "core/irunge.h"
#include "core/lande.h"
#include "core/runge.h"
#include "pattern_checks.h"
#include "core/notes.h"

namespace zeeman {
namespace {

using checks::CheckIRunge;
using checks::CheckOrdered;
using checks::CheckRunge;
using checks::CompareRealExact;
using checks::GEffFormula;
using checks::Near;

constexpr unsigned char kStale = 0xA5;

// Notes of the last call; each routine makes at most one.
PatternNotes notes;

void CheckNotes(int max_notes) {
  FUZZ_CHECK(notes.count >= 0 && notes.count <= max_notes);
}

template <typename T>
void Stale(T& record) {
  std::memset(&record, kStale, sizeof record);
}

template <typename T>
bool Untouched(const T& record) {
  static T stale;
  Stale(stale);
  return std::memcmp(&record, &stale, sizeof record) == 0;
}

// A whole or half-whole number n/2 from a small range.
Real HalfWhole(ByteReader& in, int lo, int hi) { return in.Range(lo, hi) / 2.0; }

// A value of any kind: a half-whole number, one a few steps of the last
// binary place off, a decimal fraction with four places, or a raw double.
Real AnyReal(ByteReader& in) {
  switch (in.Byte() % 4) {
    case 0:
      return HalfWhole(in, -8, 240);
    case 1: {
      Real v = HalfWhole(in, -8, 240);
      const int steps = in.Byte() % 7 - 3;
      for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
        v = std::nextafter(v, steps < 0 ? -INFINITY : INFINITY);
      }
      return v;
    }
    case 2: {
      const int v = in.U16() | (in.Byte() << 16);
      return (v % 80001 - 25000) / 10000.0;  // -2.5 to 5.5
    }
    default:
      return in.RawDouble();
  }
}

// A factor as a fraction: small members, members at the ends of the 64-bit
// range, or raw 64-bit ones.  A zero denominator passes too (SetIRUNGE must
// refuse it).
TFrac AnyFrac(ByteReader& in) {
  switch (in.Byte() % 3) {
    case 0: {
      const std::int64_t num = in.Range(-400, 400);
      return {num, in.Range(-400, 400)};
    }
    case 1: {
      const int pick = in.Byte();
      const std::int64_t big = INT64_MAX - (pick & 3);
      const std::int64_t num = (pick & 4) ? big : -big - ((pick >> 3) & 1);
      return {num, static_cast<std::int64_t>(in.Byte() % 7) - 3};
    }
    default: {
      const std::int64_t num = static_cast<std::int64_t>(in.U64());
      return {num, static_cast<std::int64_t>(in.U64())};
    }
  }
}

bool IsHalfWholeValue(Real x) { return std::isfinite(x) && 2 * x == std::round(2 * x); }

// CheckJLS restated from its rule: |L - S| <= J <= L + S, J and S both whole
// or both half-whole, L whole, none negative (for values a designation
// reaches, far inside the accepted magnitude).
bool PossibleLevel(Real J, Real L, Real S) {
  return IsHalfWholeValue(J) && IsHalfWholeValue(S) && L == std::round(L) &&
         J >= 0 && L >= 0 && S >= 0 && std::fabs(L - S) <= J && J <= L + S &&
         (J - S) == std::round(J - S);
}

// One level through the factor routines; true when it is a possible level.
bool Level(Real J, Real L, Real S, Real& G, TFrac& F) {
  G = -123.0;
  F = {-7, 0};
  const Result<Real> g = LandeG(J, L, S);
  const Result<TFrac> f = LandeFrac(J, L, S);
  const bool ok_g = g.ok(), ok_f = f.ok();
  FUZZ_CHECK(ok_g == ok_f);
  FUZZ_CHECK(ok_g == CheckJLS(J, L, S));
  FUZZ_CHECK(ok_g == PossibleLevel(J, L, S));
  if (!ok_g) {
    FUZZ_CHECK(!g.error().reason.empty() && g.error().reason == f.error().reason);
    return false;
  }
  G = *g;
  F = *f;
  FUZZ_CHECK(F.Den != 0);
  FUZZ_CHECK(checks::GcdOf(F.Num, F.Den) == 1);
  FUZZ_CHECK(std::isfinite(G));
  FUZZ_CHECK(Near(G, static_cast<Real>(F.Num) / static_cast<Real>(F.Den), 1E-12));
  if (J == 0) FUZZ_CHECK(G == 0 && F.Num == 0 && F.Den == 1);
  return true;
}

bool SameNotes(const PatternNotes& a, const PatternNotes& b) {
  if (a.count != b.count) return false;
  for (int i = 0; i < a.count; ++i) {
    const PatternNote& x = a.note[i];
    const PatternNote& y = b.note[i];
    if (x.kind != y.kind || std::memcmp(&x.a, &y.a, sizeof x.a) != 0 ||
        std::memcmp(&x.b, &y.b, sizeof x.b) != 0) {
      return false;
    }
  }
  return true;
}

// SetRUNGE with its record checks; true when it returned true.  CheckRUNGE
// must give its result and notes.
bool RunReal(TRunge& r, Real JL, Real GL, Real JU, Real GU) {
  Stale(r);
  notes.Clear();
  const bool ok = SetRUNGE(r, JL, GL, JU, GU, notes);
  CheckNotes(1);
  PatternNotes check_notes;
  FUZZ_CHECK(CheckRUNGE(JL, GL, JU, GU, check_notes) == ok);
  FUZZ_CHECK(SameNotes(check_notes, notes));
  if (!ok) {
    FUZZ_CHECK(Untouched(r));
    return false;
  }
  const char* broken = CheckRunge(r);
  if (broken != nullptr) std::fprintf(stderr, "SetRUNGE: %s\n", broken);
  FUZZ_CHECK(broken == nullptr);
  // Without the normalisation warning one polarisation's sigma lines carry a
  // quarter of the pattern, and their mean position is the effective g.  A
  // merge moves a line by less than 1E-4, and so the mean.
  if (notes.count == 0) {
    Real g = 0;
    for (int i = r.NPI; i < r.NCOMP; ++i) g += r.Shift[i] * r.Inten[i];
    const Real want = GEffFormula(JL, GL, JU, GU);
    if (!(std::fabs(4 * g - want) <= 1E-4 + 1E-9 * (1 + std::fabs(want)))) {
      std::fprintf(stderr, "JL %.17g GL %.17g JU %.17g GU %.17g: g_eff %.17g, want %.17g\n",
                   JL, GL, JU, GU, 4 * g, want);
      FUZZ_CHECK(false);
    }
  }
  return true;
}

// SetIRUNGE, OrderSigma and CalcGEff with their checks; `before` gets the
// record before OrderSigma.  True when SetIRUNGE returned true.
bool RunExact(TIRunge& x, TIRunge& before, Real JL, Real JU, TFrac FL, TFrac FU) {
  Stale(x);
  notes.Clear();
  const bool ok = SetIRUNGE(x, JL, JU, FL, FU, notes);
  CheckNotes(1);
  if (!ok) {
    FUZZ_CHECK(Untouched(x));
    return false;
  }
  // The exact sums of pi and sigma always agree: no normalisation warning.
  FUZZ_CHECK(notes.count == 0);
  const char* broken = CheckIRunge(x);
  if (broken != nullptr) std::fprintf(stderr, "SetIRUNGE: %s\n", broken);
  FUZZ_CHECK(broken == nullptr);
  before = x;
  OrderSigma(x);
  broken = CheckOrdered(before, x);
  if (broken != nullptr) std::fprintf(stderr, "OrderSigma: %s\n", broken);
  FUZZ_CHECK(broken == nullptr);
  Real geff = -1;
  CalcGEff(x, geff);
  FUZZ_CHECK(std::isfinite(geff));
  return true;
}

// SetOrderedIRUNGE, through rows kept from run to run, must give what
// SetIRUNGE and OrderSigma gave (`ordered`, `ok`, `want_notes`), and its
// CalcGEff the same value.
IRungeRows rows;
TIRunge ordered_pattern;

void CompareOrdered(const TIRunge& ordered, bool ok, const PatternNotes& want_notes, Real JL,
                    Real JU, TFrac FL, TFrac FU) {
  Stale(ordered_pattern);
  PatternNotes got_notes;
  const IRungeRow* row = nullptr;
  FUZZ_CHECK(SetOrderedIRUNGE(ordered_pattern, JL, JU, FL, FU, rows, got_notes, row) == ok);
  FUZZ_CHECK(SameNotes(got_notes, want_notes));
  if (!ok) {
    FUZZ_CHECK(Untouched(ordered_pattern));
    return;
  }
  const TIRunge& y = ordered_pattern;
  FUZZ_CHECK(y.NPI == ordered.NPI && y.NCOMP == ordered.NCOMP);
  FUZZ_CHECK(y.ShiftDen == ordered.ShiftDen && y.IntenDen == ordered.IntenDen);
  for (int i = 0; i < y.NCOMP; ++i) {
    FUZZ_CHECK(y.Shift[i] == ordered.Shift[i] && y.Inten[i] == ordered.Inten[i]);
  }
  if (row == nullptr) return;
  Real want = 0, got = 0;
  CalcGEff(ordered, want);
  CalcGEff(y, *row, got);
  FUZZ_CHECK(std::memcmp(&want, &got, sizeof got) == 0);
}

// RunExact, then CompareOrdered on its result.
bool RunExactBoth(TIRunge& x, TIRunge& before, Real JL, Real JU, TFrac FL, TFrac FU) {
  const bool ok = RunExact(x, before, JL, JU, FL, FU);
  const PatternNotes want_notes = notes;
  CompareOrdered(x, ok, want_notes, JL, JU, FL, FU);
  return ok;
}

void Agree(const TRunge& r, const TIRunge& before) {
  bool ambiguous = false;
  const char* broken = CompareRealExact(r, before, ambiguous);
  if (broken != nullptr) std::fprintf(stderr, "patterns: %s\n", broken);
  FUZZ_CHECK(broken == nullptr);
}

TRunge real_pattern;
TIRunge exact_pattern, exact_before;

void Transition(ByteReader& in) {
  // Twice J and S, and L, of each level.
  const Real JL = HalfWhole(in, -4, 260), LL = in.Range(-1, 12), SL = HalfWhole(in, -2, 240);
  const Real JU = HalfWhole(in, -4, 260), LU = in.Range(-1, 12), SU = HalfWhole(in, -2, 240);
  Real GL, GU;
  TFrac FL, FU;
  const bool lower = Level(JL, LL, SL, GL, FL);
  const bool upper = Level(JU, LU, SU, GU, FU);
  if (!lower || !upper) return;
  const bool real_ok = RunReal(real_pattern, JL, GL, JU, GU);
  const bool exact_ok = RunExactBoth(exact_pattern, exact_before, JL, JU, FL, FU);
  // Both routines have the same guards for factors that LandeFrac made.
  FUZZ_CHECK(real_ok == exact_ok);
  if (!exact_ok) return;
  Agree(real_pattern, exact_before);
  Real geff = 0;
  CalcGEff(exact_pattern, geff);
  FUZZ_CHECK(Near(geff, GEffFormula(JL, GL, JU, GU), 1E-9));
}

void AnyRealPattern(ByteReader& in) {
  const Real JL = AnyReal(in), GL = AnyReal(in);
  const Real JU = AnyReal(in), GU = AnyReal(in);
  RunReal(real_pattern, JL, GL, JU, GU);
}

void AnyExactPattern(ByteReader& in) {
  const Real JL = AnyReal(in), JU = AnyReal(in);
  const TFrac FL = AnyFrac(in);
  const TFrac FU = AnyFrac(in);
  if (!RunExactBoth(exact_pattern, exact_before, JL, JU, FL, FU)) return;
  // Small fractions: the real pattern of the same quotients must agree,
  // unless rounding makes two different quotients equal as doubles (the
  // real pattern then doubles pi entries that the exact one does not).
  const bool small = std::llabs(FL.Num) < (1 << 20) && std::llabs(FL.Den) < (1 << 20) &&
                     std::llabs(FU.Num) < (1 << 20) && std::llabs(FU.Den) < (1 << 20);
  if (!small) return;
  const Real GL = static_cast<Real>(FL.Num) / static_cast<Real>(FL.Den);
  const Real GU = static_cast<Real>(FU.Num) / static_cast<Real>(FU.Den);
  const bool equal = FL.Num * FU.Den == FU.Num * FL.Den;
  if ((GL == GU) != equal) return;
  FUZZ_CHECK(RunReal(real_pattern, JL, GL, JU, GU));
  Agree(real_pattern, exact_before);
  Real geff = 0;
  CalcGEff(exact_pattern, geff);
  FUZZ_CHECK(Near(geff, GEffFormula(JL, GL, JU, GU), 1E-9));
}

}  // namespace
}  // namespace zeeman

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zeeman::ByteReader in(data, size);
  switch (in.Byte() % 3) {
    case 0:
      zeeman::Transition(in);
      break;
    case 1:
      zeeman::AnyRealPattern(in);
      break;
    default:
      zeeman::AnyExactPattern(in);
      break;
  }
  return 0;
}
