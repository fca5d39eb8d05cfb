// The exact (integer) Runge pattern of one transition.
#pragma once

#include "pattern/pattern.h"

namespace zeeman {

// Fills `pattern` from the J of both levels and their Lande factors as
// fractions.  Guards and console lines as SetRUNGE (the half-integer line
// carries the prefix "SEZZ"); false leaves the record untouched.  Also false,
// without a console line, for a fraction with a zero denominator and for
// fractions so large that a position numerator could leave 64 bits (none that
// LandeFrac makes).  The position denominator takes the sign of the factors'
// common denominator, so it can be negative.
bool SetIRUNGE(TIRunge& pattern, Real JL, Real JU, TFrac lower, TFrac upper);

// Reverses the sigma block when its first entry is weaker than its last.
void OrderSigma(TIRunge& pattern);

}  // namespace zeeman
