/*
 * Makes one transition's integer pattern by way of its full record, and its real pattern straight
 * from the two levels' factors.
 */
#include "core/report_runge.h"

#include "core/runge.h"

namespace zeeman {

bool ReportRunge(const Transition& t, TIRunge& out) {
  TransitionRecord record;
  ComputeTransition(t, record);
  // `out` stays untouched on failure.
  if (!record.exact_ok) return false;
  out = record.exact;
  return true;
}

bool DisplayRunge(const Transition& t, TRunge& out) {
  const LevelFactor lower = FactorOf(t.JL, t.LL, t.SL);
  const LevelFactor upper = FactorOf(t.JU, t.LU, t.SU);
  PatternNotes dropped;
  return lower.ok && upper.ok && SetRUNGE(out, t.JL, lower.G, t.JU, upper.G, dropped);
}

}  // namespace zeeman
