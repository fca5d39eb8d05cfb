// Quantum-number check and Lande factors of one LS level.
//
// g = 1 + [J(J+1) + S(S+1) - L(L+1)] / [2J(J+1)], and g = 0 for J = 0.
// LandeG and LandeFrac accept exactly the levels CheckJLS accepts and leave
// their output untouched otherwise.
#pragma once

#include <cstdint>

#include "core/pattern.h"

namespace zeeman {

// True when J, L, S form a possible level: |L - S| <= J <= L + S, J and S both
// whole or both half-whole, none negative.  Values beyond 2^29 in magnitude
// (far beyond any designation) and NaN are refused as well, so that the
// factor routines stay within 64-bit integers for any argument.
bool CheckJLS(Real J, Real L, Real S);

// The factor as a Real.
bool LandeG(Real& G, Real J, Real L, Real S);

// The factor as a reduced fraction (the sign may end on the denominator, as
// Euclid's remainders leave it).
bool LandeFrac(TFrac& F, Real J, Real L, Real S);

// Euclid's recursion with the truncating remainder: GCD(A, 0) = A, otherwise
// GCD(B, A rem B).  Its magnitude is the greatest common divisor; its sign
// follows the remainder chain and can be negative.
std::int64_t GCD(std::int64_t A, std::int64_t B);

}  // namespace zeeman
