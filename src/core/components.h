// The exact Zeeman pattern of one transition, component by component, and
// the effective Lande factors of the line, for the export.
//
// Unlike the Runge pattern of the report, nothing is merged and no factor
// range applies: every single component Ml -> Mu with non-zero strength is
// listed, for every transition whose levels exist in LS coupling and whose J
// allow a line.  All values are exact rationals (core/rational.h).
//
// Conventions (the usual ones of line-synthesis codes):
//  - dM = Mu - Ml is -1, 0 or +1;
//  - shift = gu*Mu - gl*Ml, the energy shift of the emitted photon in units
//    of muB*B;
//  - strength = the squared 3j symbol (Jl 1 Ju; Ml dM -Mu), normalised so
//    that the strengths of each dM group sum to 1.
#pragma once

#include <vector>

#include "core/pattern.h"
#include "core/rational.h"

namespace zeeman {

// One level as the export shows it.  `problem` is null when the level exists
// in LS coupling (then g is its Lande factor, 0 for J = 0), otherwise the
// reason in plain English (g is then 0 and has no meaning).
struct ExactLevel {
  Rat J, L, S, g;
  const char* problem = nullptr;
};

// Exact J, L and S from the Real values ParseLevel makes (whole or
// half-whole), the factor from LandeFrac, and the reason when CheckJLS
// refuses the level.  False only for values that are not whole or
// half-whole, or beyond 2^29 (no designation gives them).
bool MakeExactLevel(Real J, Real L, Real S, ExactLevel& out);

// Why CheckJLS refuses J, L, S (null when it accepts them).
const char* LevelProblem(Real J, Real L, Real S);

// Why a transition between the two levels has no pattern: a level that does
// not exist, J of different kinds, |dJ| > 1, J = 0 to J = 0.  Null when it
// has one.
const char* TransitionProblem(const ExactLevel& lower, const ExactLevel& upper);

struct ZeemanComponent {
  Rat Ml, Mu;
  int dM = 0;
  Rat shift, strength;
};

// Every component with non-zero strength, ordered by dM, then by shift, then
// by Ml.  False (and `out` empty) when TransitionProblem names a problem or
// a value leaves the 64-bit range.
bool ZeemanComponents(const ExactLevel& lower, const ExactLevel& upper,
                      std::vector<ZeemanComponent>& out);

// g_eff = (gl + gu)/2 + (gl - gu)(Jl(Jl+1) - Ju(Ju+1))/4, the intensity-
// weighted mean shift of one sigma group.
bool EffectiveG(const ExactLevel& lower, const ExactLevel& upper, Rat& out);

// The second-order effective factor for linear polarisation:
// G = g_eff^2 - delta, delta = (gu - gl)^2 (16s - 7d^2 - 4) / 80 with
// s = Ju(Ju+1) + Jl(Jl+1) and d = Ju(Ju+1) - Jl(Jl+1).
bool SecondOrderG(const ExactLevel& lower, const ExactLevel& upper, Rat& out);

}  // namespace zeeman
