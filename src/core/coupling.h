// Exact Lande factors of a level in any of the four coupling schemes of
// one electron outside a core: LS, JK, LK and JJ.
//
// Every scheme couples two angular momenta at a time, j1 + j2 -> J, and the
// factor of the result follows from those of the parts:
//   g = g1 [J(J+1) + j1(j1+1) - j2(j2+1)] / 2J(J+1)
//     + g2 [J(J+1) - j1(j1+1) + j2(j2+1)] / 2J(J+1),     g = 0 for J = 0.
// Since every step is linear in the factors of the parts, a factor is kept
// as its two coefficients, g = orbital * gL + spin * gs with gL = 1, and gs
// enters only at the end.  The coefficients have small denominators and
// stay in 64 bits; the factor itself, which holds the decimals of gs
// (2.00231930436), is exact at any size (core/bigrat.h).
// orbital + spin = 1 for every level (with gs = gL every factor is 1).
//
// The schemes (core term L1 S1, outer electron l and s = 1/2):
//   LS: J = L + S (L1, S1 hold the level's own L and S);
//   JK: J1 = L1 + S1, K = J1 + l, J = K + s;
//   LK: L = L1 + l, K = L + S1, J = K + s;
//   JJ: j1 = L1 + S1, j2 = l + s, J = j1 + j2.
// A step whose result cannot come from its parts (a triangle that does not
// close, or whole and half-whole mixed) gives an Error whose reason names the
// step; so do coefficients beyond 64 bits.  Nothing is written to the output
// then.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "core/bigrat.h"
#include "core/rational.h"

namespace zeeman {

enum class Coupling {
  kLS,
  kJK,
  kLK,
  kJJ,
  kHydrogenic,  // "n=4": no l, no factor
  kOther,       // a scheme this program does not evaluate (molecular levels, ...)
};

// "LS", "JK", "LK", "JJ", "hydrogenic", "other".
const char* CouplingName(Coupling c);

enum class Parity { kUnknown, kEven, kOdd };

// "even", "odd", "unknown".
const char* ParityName(Parity p);

// The factor as g = orbital * gL + spin * gs (gL = 1).
struct GParts {
  Rat orbital;
  Rat spin;
};

// The quantum numbers of one level in its scheme; which members count
// depends on `coupling` (see the header comment), the rest stay 0.
struct CoupledLevel {
  Coupling coupling = Coupling::kLS;
  Rat J, L1, S1;
  Rat J1;  // JK, JJ
  Rat l;   // JK, LK, JJ
  Rat L;   // LK
  Rat K;   // JK, LK
  Rat j2;  // JJ
};

// One step j1 + j2 -> J with the factors of the parts.  `names` are the
// three momenta as the reason should call them, e.g. {"J1", "l", "K"}.
struct StepNames {
  const char *a, *b, *sum;
};
Error CoupleParts(Rat j1, const GParts& g1, Rat j2, const GParts& g2, Rat J,
                  const StepNames& names, GParts& out);
// The same step by step (each weight and product reduced on its own), the
// reference of the fast path CoupleParts takes where 2j and the parts stay
// below 2^20 (one reduction per part); tests/core/coupling_test.cc compares
// the two.
Error CouplePartsReference(Rat j1, const GParts& g1, Rat j2, const GParts& g2, Rat J,
                           const StepNames& names, GParts& out);

// The coefficients of the level's factor through every step of its scheme.
// The hydrogenic and other schemes have none (an Error says so).
Error LevelParts(const CoupledLevel& level, GParts& out);

// g = orbital + spin * gs (never an Error).
Error ApplyGs(const GParts& parts, Rat gs, BigRat& g);

// The factor of the level with the given gs: LevelParts, then ApplyGs.
Error LevelG(const CoupledLevel& level, Rat gs, BigRat& g);

// The same within 64 bits: an Error ("the factor does not fit in 64-bit
// fractions") for a factor beyond them.
Error ApplyGs(const GParts& parts, Rat gs, Rat& g);
Error LevelG(const CoupledLevel& level, Rat gs, Rat& g);

// The electron's spin factor, as Dirac's theory gives it.
inline constexpr Rat kGsDirac{2, 1};

// gs written as an exact decimal: digits, optionally a point and more
// digits ("2", "2.00231930436"), at most 15 digits after the point, a value
// from 1 to 3.  The Error's reason says what is wrong with the text.
Error ParseGs(std::string_view text, Rat& gs);

// A piece of the input in single quotes, as a reason quotes it: control
// characters quoted visibly ("\x1B", text/visible.h), so that a reason stays
// one line and shows what was there.
std::string QuoteInput(std::string_view text);

// A momentum as the reasons write it: "3/2", "2".
std::string MomentumText(Rat j);

}  // namespace zeeman
