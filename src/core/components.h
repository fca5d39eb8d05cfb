// The exact Zeeman pattern of one transition, component by component, and
// the effective Lande factors of the line, for the export.
//
// Unlike the Runge pattern of the report, nothing is merged and no factor
// range applies: every single component Ml -> Mu with non-zero strength is
// listed, for every transition whose levels exist in LS coupling and whose J
// allow a line.  All values are exact rationals: those of J and M in 64
// bits (core/rational.h), the factors and what is made of them (shift,
// g_eff, G) of any size (core/bigrat.h), so that they stay exact with any
// spin factor.
//
// Conventions (the usual ones of line-synthesis codes):
//  - dM = Mu - Ml is -1, 0 or +1;
//  - shift = gu*Mu - gl*Ml, the energy shift of the emitted photon in units
//    of muB*B;
//  - strength = the squared 3j symbol (Jl 1 Ju; Ml dM -Mu), normalised so
//    that the strengths of each dM group sum to 1.
#pragma once

#include <vector>

#include "base/error.h"
#include "core/bigrat.h"
#include "core/pattern.h"
#include "core/rational.h"

namespace zeeman {

// One level as the export shows it.  `problem` is a default Error when the
// level exists in LS coupling (then g is its Lande factor, 0 for J = 0),
// otherwise its reason holds the words why (g is then 0 and has no
// meaning).
struct ExactLevel {
  Rat J, L, S;
  BigRat g;
  Error problem;
};

// Exact J, L and S from the Real values ParseLevel makes (whole or
// half-whole), the factor from LandeFrac, and LevelProblem's Error
// (core/lande.h) as `problem` when CheckJLS refuses the level.  An Error
// only for values that are not whole or half-whole, or beyond 2^29 (no
// designation gives them).
Result<ExactLevel> MakeExactLevel(Real J, Real L, Real S);

// Why a transition between the two levels has no pattern: a level that does
// not exist, J of different kinds, |dJ| > 1, J = 0 to J = 0.  A default
// Error when it has one.  The words, which the export writes: "neither level
// exists in LS coupling", "the lower level does not exist in LS coupling",
// "the upper level does not exist in LS coupling", "one J is whole and the
// other half-whole", "J changes by more than 1", "J = 0 to J = 0 has no
// line".
Error TransitionProblem(const ExactLevel& lower, const ExactLevel& upper);

struct ZeemanComponent {
  Rat Ml, Mu;
  int dM = 0;
  BigRat shift;
  Rat strength;
};

// Every component with non-zero strength, ordered by dM, then by shift, then
// by Ml.  An Error when TransitionProblem names a problem (its Error) or a
// value of J and M leaves the 64-bit range (J beyond any designation).
Result<std::vector<ZeemanComponent>> ZeemanComponents(const ExactLevel& lower,
                                                      const ExactLevel& upper);

// The same in exact rationals step by step, the reference of the fast path
// that ZeemanComponents takes for factors and J of a few digits (64- and
// 128-bit integers, each value reduced once, no sorting): the two give the
// same components, which tests/core/components_test.cc compares.
Result<std::vector<ZeemanComponent>> ZeemanComponentsReference(const ExactLevel& lower,
                                                               const ExactLevel& upper);

// g_eff = (gl + gu)/2 + (gl - gu)(Jl(Jl+1) - Ju(Ju+1))/4, the intensity-
// weighted mean shift of one sigma group.  An Error where TransitionProblem
// names a problem.
Result<BigRat> EffectiveG(const ExactLevel& lower, const ExactLevel& upper);

// The second-order effective factor for linear polarisation:
// G = g_eff^2 - delta, delta = (gu - gl)^2 (16s - 7d^2 - 4) / 80 with
// s = Ju(Ju+1) + Jl(Jl+1) and d = Ju(Ju+1) - Jl(Jl+1).  Errors as
// EffectiveG.
Result<BigRat> SecondOrderG(const ExactLevel& lower, const ExactLevel& upper);

// The same two in BigRat's arithmetic term by term, the references of the
// closed forms in 128-bit integers (one reduction each) that EffectiveG and
// SecondOrderG take for factors and J of a few digits.
Result<BigRat> EffectiveGReference(const ExactLevel& lower, const ExactLevel& upper);
Result<BigRat> SecondOrderGReference(const ExactLevel& lower, const ExactLevel& upper);

}  // namespace zeeman
