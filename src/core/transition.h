// Everything the report says about one transition, computed without output.
//
// ComputeTransition runs the routines of one line in the report's order:
// the Lande factor of each level (as a Real and as a fraction), the real
// pattern, and only after it the exact pattern, its sigma order and the
// effective g.  The result is a plain record with the notes beside it; the
// report's text is made from it in batch/report_text.h.
#pragma once

#include "core/irunge.h"
#include "core/notes.h"
#include "core/pattern.h"

namespace zeeman {

// The quantum numbers of one line.
struct Transition {
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
};

// Stands for a factor that cannot be computed: outside the range the
// pattern routines accept, so such a transition has no pattern.
inline constexpr Real kNoFactor = 10.0;

// The factor of one level.  `ok` false: the level does not exist in LS
// coupling, G is kNoFactor and F is not set.
struct LevelFactor {
  bool ok = false;
  Real G = kNoFactor;
  TFrac F{0, 1};
};

struct TransitionRecord {
  LevelFactor lower, upper;
  bool runge = false;   // SetRUNGE succeeded
  bool exact_ok = false;  // then SetIRUNGE succeeded too
  TIRunge exact;        // ordered by OrderSigma; meaningful when exact_ok
  Real geff = 0;        // meaningful when exact_ok
  PatternNotes notes;   // SetRUNGE's, then SetIRUNGE's
  // The intensity row the exact pattern took (core/irunge.h), nullptr when
  // it was computed in full; set by the ComputeTransition with rows.
  const IRungeRow* row = nullptr;
};

// Fills `out` (every field is set) for the transition `t`.
void ComputeTransition(const Transition& t, TransitionRecord& out);

// The factor of one level: LandeG, then LandeFrac when it succeeded.
LevelFactor FactorOf(Real J, Real L, Real S);

// The place of a level in what is kept per level: 0 ... kLevelPlaces - 1
// for the levels designations give (2S+1 from 1 to 99, L from 0 to 8, J
// from |L - S| to L + S, whole or half-whole as S), -1 for other J, L, S.
inline constexpr int kLevelPlaces = 99 * 9 * 17;
int LevelPlace(Real J, Real L, Real S);

// FactorOf of the levels met so far, each computed once: those that
// designations give (2S+1 from 1 to 99, L from 0 to 8, J from |L - S| to
// L + S: the kLevelPlaces of LevelPlace), 16 bytes each (the factor and
// its fraction's members as 32-bit integers; 240 KB of zeroed memory, its
// pages resident as levels are met, small enough to stay in a core's
// cache).  Other J, L, S, and fractions whose members do not fit 32 bits
// (none of a designation's), are computed each time.  Threads may share one
// memo: Of is safe to call from several at once (its places are filled by
// atomic stores; a place two threads make at once gets the same factor
// twice).
class FactorMemo {
 public:
  FactorMemo();
  ~FactorMemo();
  FactorMemo(const FactorMemo&) = delete;
  FactorMemo& operator=(const FactorMemo&) = delete;
  LevelFactor Of(Real J, Real L, Real S) const;
  // Asks the processor to bring the place of J, L, S into its cache for an
  // Of soon after (a line or two later); changes nothing that Of returns.
  void Prefetch(Real J, Real L, Real S) const;

 private:
  struct Place;
  Place* places_;  // nullptr when its memory could not be had
};

// What ComputeTransition keeps from line to line.
struct PatternMemo {
  IRungeRows rows;
  FactorMemo factors;
};

// The same record, with the factors from `memo.factors` and the exact
// pattern by SetOrderedIRUNGE from `memo.rows` (the caller's, one per
// thread); `out.row` is the row it took.  With a row the effective g may be
// GEffForThreeDecimals' (core/irunge.h): the report's form 7:3 writes it as
// CalcGEff's.
void ComputeTransition(const Transition& t, TransitionRecord& out, PatternMemo& memo);

// The same record from the levels' factors and the row found before
// (memo.factors.Of of each level, memo.rows.Find(JL, JU)), which it only
// reads: threads that compute may share one memo that one thread fills.
void ComputeTransition(const Transition& t, const LevelFactor& lower, const LevelFactor& upper,
                       const IRungeRow* row, TransitionRecord& out);

}  // namespace zeeman
