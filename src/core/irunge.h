// The exact (integer) Runge pattern of one transition.
#pragma once

#include "core/notes.h"
#include "core/pattern.h"

namespace zeeman {

// Fills `pattern` from the J of both levels and their Lande factors as
// fractions.  Guards and notes as SetRUNGE (kIRunge... notes); false leaves
// the record untouched.  Also false, without a note, for a fraction with a zero denominator and for
// fractions so large that a position numerator could leave 64 bits (none that
// LandeFrac makes).  The position denominator takes the sign of the factors'
// common denominator, so it can be negative.  A bool with the caller's
// record, as SetRUNGE (core/runge.h says why).
bool SetIRUNGE(TIRunge& pattern, Real JL, Real JU, TFrac lower, TFrac upper,
               PatternNotes& notes);

// Reverses the sigma block when its first entry is weaker than its last.
void OrderSigma(TIRunge& pattern);

// The effective g: four times the intensity-weighted mean position of one
// sigma polarisation.  A record with a zero denominator (which SetIRUNGE
// never leaves) gives 0.
void CalcGEff(const TIRunge& pattern, Real& G);

}  // namespace zeeman
