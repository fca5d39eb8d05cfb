// Quantum-number check and Lande factors of one LS level.
//
// g = 1 + [J(J+1) + S(S+1) - L(L+1)] / [2J(J+1)], and g = 0 for J = 0.
// LandeG and LandeFrac give a factor for exactly the levels CheckJLS accepts
// and LevelProblem's Error for the others; a caller that keeps the factor
// in a variable of its own writes it only from a factor given, so a level
// without one leaves the variable as it was (the report's stand-in factor,
// core/transition.h, relies on that).
#pragma once

#include <cstdint>

#include "base/error.h"
#include "core/pattern.h"

namespace zeeman {

// True when J, L, S form a possible level: |L - S| <= J <= L + S, J and S both
// whole or both half-whole, none negative.  Values beyond 2^29 in magnitude
// (far beyond any designation) and NaN are refused as well, so that the
// factor routines stay within 64-bit integers for any argument.
bool CheckJLS(Real J, Real L, Real S);

// Why CheckJLS refuses J, L, S, in plain words (the export writes them):
// "the multiplicity is below 1", "J is negative", "the quantum numbers are
// too large", "J and S are not both whole or both half-whole", "J lies
// outside |L - S| ... L + S".  A default Error where CheckJLS accepts them.
Error LevelProblem(Real J, Real L, Real S);

// The factor as a Real.
Result<Real> LandeG(Real J, Real L, Real S);

// The factor as a reduced fraction (the sign may end on the denominator, as
// Euclid's remainders leave it).
Result<TFrac> LandeFrac(Real J, Real L, Real S);

// Euclid's recursion with the truncating remainder: GCD(A, 0) = A, otherwise
// GCD(B, A rem B).  Its magnitude is the greatest common divisor; its sign
// follows the remainder chain and can be negative.
std::int64_t GCD(std::int64_t A, std::int64_t B);

}  // namespace zeeman
