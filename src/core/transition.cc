#include "core/transition.h"

#include <cstdlib>

#include "core/irunge.h"
#include "core/lande.h"
#include "core/runge.h"

namespace zeeman {

LevelFactor FactorOf(Real J, Real L, Real S) {
  LevelFactor f;
  const Result<Real> g = LandeG(J, L, S);
  if (!g.ok()) return f;  // G stays kNoFactor
  f.G = *g;
  f.F = *LandeFrac(J, L, S);  // a level with a Real factor has its fraction
  f.ok = true;
  return f;
}

void ComputeTransition(const Transition& t, TransitionRecord& out) {
  out.lower = FactorOf(t.JL, t.LL, t.SL);
  out.upper = FactorOf(t.JU, t.LU, t.SU);
  out.runge = false;
  out.exact_ok = false;
  out.geff = 0;
  out.row = nullptr;
  out.notes.Clear();
  // The real pattern decides only whether the exact one is computed.
  out.runge = CheckRUNGE(t.JL, out.lower.G, t.JU, out.upper.G, out.notes);
  if (!out.runge) return;
  // SetRUNGE fails for kNoFactor, so both fractions are set here.
  out.exact_ok = SetIRUNGE(out.exact, t.JL, t.JU, out.lower.F, out.upper.F, out.notes);
  if (!out.exact_ok) return;
  OrderSigma(out.exact);
  CalcGEff(out.exact, out.geff);
}

namespace {

constexpr int kMemoTwiceS = 98, kMemoL = 8;
constexpr int kMemoJs = 2 * kMemoL + 1;  // J from |L - S| to L + S
static_assert(kLevelPlaces == (kMemoTwiceS + 1) * (kMemoL + 1) * kMemoJs);

}  // namespace

// Whole numbers are tested by converting back: within the ranges checked
// first, the conversion to int is exact for them and truncates the others.
int LevelPlace(Real J, Real L, Real S) {
  if (!(S >= 0 && 2 * S <= kMemoTwiceS && L >= 0 && L <= kMemoL)) return -1;
  const int twice_s = static_cast<int>(2 * S);
  const int l = static_cast<int>(L);
  if (twice_s != 2 * S || l != L) return -1;
  const Real low = L < S ? S - L : L - S;
  const Real d = J - low;
  const Real span = 2 * (L < S ? L : S);
  if (!(d >= 0 && d <= span)) return -1;
  const int j = static_cast<int>(d);
  if (j != d) return -1;
  return (twice_s * (kMemoL + 1) + l) * kMemoJs + j;
}

struct FactorMemo::Place {
  bool made;
  LevelFactor factor;
};

FactorMemo::FactorMemo()
    : places_(static_cast<Place*>(std::calloc(kLevelPlaces, sizeof(Place)))) {}

FactorMemo::~FactorMemo() { std::free(places_); }

LevelFactor FactorMemo::Of(Real J, Real L, Real S) {
  const int i = places_ == nullptr ? -1 : LevelPlace(J, L, S);
  if (i < 0) return FactorOf(J, L, S);
  Place& p = places_[i];
  if (!p.made) {
    p.factor = FactorOf(J, L, S);
    p.made = true;
  }
  return p.factor;
}

void ComputeTransition(const Transition& t, TransitionRecord& out, PatternMemo& memo) {
  out.lower = memo.factors.Of(t.JL, t.LL, t.SL);
  out.upper = memo.factors.Of(t.JU, t.LU, t.SU);
  out.runge = false;
  out.exact_ok = false;
  out.geff = 0;
  out.row = nullptr;
  out.notes.Clear();
  out.runge = CheckRUNGE(t.JL, out.lower.G, t.JU, out.upper.G, out.notes);
  if (!out.runge) return;
  out.exact_ok = SetOrderedIRUNGE(out.exact, t.JL, t.JU, out.lower.F, out.upper.F, memo.rows,
                                  out.notes, out.row);
  if (!out.exact_ok) return;
  if (out.row != nullptr) {
    CalcGEff(out.exact, *out.row, out.geff);
  } else {
    CalcGEff(out.exact, out.geff);
  }
}

}  // namespace zeeman
