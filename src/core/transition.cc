#include "core/transition.h"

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

void ComputeTransition(const Transition& t, TransitionRecord& out, IRungeRows& rows) {
  out.lower = FactorOf(t.JL, t.LL, t.SL);
  out.upper = FactorOf(t.JU, t.LU, t.SU);
  out.runge = false;
  out.exact_ok = false;
  out.geff = 0;
  out.row = nullptr;
  out.notes.Clear();
  out.runge = CheckRUNGE(t.JL, out.lower.G, t.JU, out.upper.G, out.notes);
  if (!out.runge) return;
  out.exact_ok = SetOrderedIRUNGE(out.exact, t.JL, t.JU, out.lower.F, out.upper.F, rows,
                                  out.notes, out.row);
  if (!out.exact_ok) return;
  if (out.row != nullptr) {
    CalcGEff(out.exact, *out.row, out.geff);
  } else {
    CalcGEff(out.exact, out.geff);
  }
}

}  // namespace zeeman
