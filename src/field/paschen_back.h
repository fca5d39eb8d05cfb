// The levels and lines of LS terms in a magnetic field of any strength: the
// weak field, the incomplete and the complete Paschen-Back regime.  Pure
// computation, doubles throughout.
//
// A term (L, S) with the energies of its J levels (cm^-1) in a field B along
// z has the Hamiltonian
//     H = E(J) delta_JJ' + u (L_z + gs S_z),   u = muB B / (h c) in cm^-1,
// which keeps M: one real symmetric block per M in the basis |L S J M>
// (J >= |M|), whose off-diagonal elements are u (gs - 1) <J M|S_z|J' M>.
// Each block is diagonalised (Eigen's self-adjoint solver); each eigenstate
// is labelled by the J it goes to as B -> 0: states of one M do not cross,
// so the k-th lowest eigenvalue belongs to the k-th lowest E(J) of the block
// (ties: the lower J first).
//
// A line Jl -> Ju of a multiplet: its components join the lower term's
// states labelled Jl and the upper term's labelled Ju, dM = Mu - Ml in
// {-1, 0, +1}.  The amplitude is the electric dipole between the two states
// in the uncoupled basis |L ML S MS> (the spin is unchanged), the angular
// factor <Lu MLu| T1_dM |Ll MLl> = <Ll MLl 1 dM|Lu MLu> (the reduced element
// is common to the multiplet and cancels).  A strength is the squared
// amplitude divided by the line's own sum over one dM group at B = 0, so
// that at B = 0 each group of the line sums to 1 (the weak-field unit); at
// B > 0 a line's group may sum to more or less than 1, while the sum over
// all lines of the multiplet per dM is conserved.  A component's shift is
// its wavenumber less the line's zero-field wavenumber, in units of u
// (Lorentz units, the weak-field shift gu Mu - gl Ml as B -> 0); at B = 0
// it is that first-order limit.  Components weaker than kLeastStrength are
// left out.
//
// Hydrogenic lines n_l -> n_u: every (n, l) is a term (l, 1/2) with the Dirac
// energies of its two J (nuclear charge Z, infinite nuclear mass, no Lamb
// shift), and the line is the sum of its (l_l, l_u = l_l +- 1) multiplets,
// each weighted by its line strength |<n_u l_u||r||n_l l_l>|^2 (all
// sublevels of a level equally populated); the strengths of the blend are
// normalised as one line's.  A component's shift is taken from its own
// fine-structure line, as in a multiplet; its `offset` is that line's
// zero-field wavenumber less the blend's strength-weighted mean, so that
// offset + shift u is its place in the blend's spectrum.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/rational.h"

namespace zeeman {

// Components weaker than this (in the unit of a line's group at B = 0) are
// not given.
inline constexpr double kLeastStrength = 1e-12;

// An LS term and the energies (cm^-1) of its J levels, J = |L - S|, |L - S|
// + 1, ..., L + S in order.  L and S as twice their values.
struct LsTerm {
  int twice_L = 0, twice_S = 0;
  std::vector<double> energy;
};

// The number of J levels of (L, S): 2 min(L, S) + 1.
int JCount(int twice_L, int twice_S);

// One eigenstate of a term in the field.
struct FieldState {
  int twice_M = 0;
  int twice_J = 0;       // the J it goes to as B -> 0
  double shift = 0;      // its energy less E(J), cm^-1
  double slope = 0;      // d(energy)/du at B = 0: g_J M (gs as given)
  // Its amplitudes on the uncoupled states MS = -S, -S + 1, ..., S (ML = M -
  // MS; 0 where |ML| > L).
  std::vector<double> uncoupled;
};

struct TermInField {
  LsTerm term;
  double u = 0;  // muB B / (h c), cm^-1
  double gs = 2;
  std::vector<FieldState> states;  // by M, then by J
};

// The term's states at the field (gauss).  An Error for an energy that is
// not finite, a count of energies that is not JCount, L or S out of range
// (negative, or L > 40, S > 50).
Result<TermInField> SolveTerm(const LsTerm& term, double field_G, double gs);

// The eigenvalues of the block M of the term at the field, ascending, and
// the block's trace (for checking the solution).
struct BlockValues {
  std::vector<double> values;
  double trace = 0;
};
Result<BlockValues> TermBlock(const LsTerm& term, int twice_M, double field_G, double gs);

struct FieldComponent {
  Rat Ml, Mu;
  int dM = 0;
  double shift = 0;     // Lorentz units (u)
  double strength = 0;  // the line's group at B = 0 sums to 1
  Rat Jl, Ju;           // the levels' J (their B -> 0 labels)
  int ll = -1, lu = -1; // a hydrogenic blend: the lower and upper l, else -1
  double offset = 0;    // cm^-1, a blend's fine-structure line from its mean; else 0
};

struct FieldLine {
  std::vector<FieldComponent> components;  // by dM, then shift, then Ml
  std::array<double, 3> group_sum{};       // dM = -1, 0, +1
  double g_eff = 0;  // (mean shift of dM = +1 - mean shift of dM = -1) / 2
};

// The line Jl -> Ju between the two terms' states (one field, one gs).  An
// Error where the terms' S differ, the line has no dipole strength in LS
// coupling (|dL| > 1, L = 0 -> 0, a J not in its term, |dJ| > 1, 0 -> 0), or
// the two were solved at different fields.
Result<FieldLine> MultipletLine(const TermInField& lower, const TermInField& upper, Rat Jl,
                                Rat Ju);

// Whether a group's sum differs from 1 by more than a rounding.
bool GroupSumsDiffer(const FieldLine& line);

// The regime at the field: ratio = u / the smallest spacing of adjacent J
// levels of either term (0 where neither term has two levels), and its
// verdict: weak field below kWeakRatio, complete Paschen-Back above
// kCompleteRatio, incomplete between.
inline constexpr double kWeakRatio = 0.01;
inline constexpr double kCompleteRatio = 10;
enum class FieldRegime { kWeak, kIncomplete, kComplete };
struct RegimeVerdict {
  double ratio = 0;
  FieldRegime regime = FieldRegime::kWeak;
};
RegimeVerdict VerdictOf(const LsTerm& lower, const LsTerm& upper, double field_G);
RegimeVerdict VerdictOfRatio(double ratio);
// "weak field", "incomplete Paschen-Back", "complete Paschen-Back".
const char* FieldRegimeName(FieldRegime r);

// The line Jl -> Ju at many fields (gauss): every Ml -> Mu with |dM| <= 1
// in one order for all fields (by Ml, then dM), and per field f the row
// f * size() + k of shift (Lorentz units; NaN where the component is
// weaker than kLeastStrength) and strength (0 there), and the verdict.
// Errors as SolveTerm and MultipletLine.
struct FieldSweep {
  std::vector<Rat> Ml, Mu;
  std::vector<int> dM;
  std::vector<double> shift, strength;
  std::vector<RegimeVerdict> verdict;
  std::size_t size() const { return dM.size(); }
};
Result<FieldSweep> SweepLine(const LsTerm& lower, const LsTerm& upper, Rat Jl, Rat Ju,
                             const std::vector<double>& fields_G, double gs);

// ---- hydrogenic lines -----------------------------------------------------

// The Dirac energy (cm^-1, above the ionisation limit: negative) of n, j for
// nuclear charge Z, infinite nuclear mass.
double DiracEnergy(int n, int twice_j, int Z);

// The term (l, 1/2) of shell n with its Dirac energies.
LsTerm HydrogenicTerm(int n, int l, int Z);

// The radial integral <n l | r | n' l'> in Bohr radii / Z (numerically, to
// about 1e-9 relative).
double RadialIntegral(int n, int l, int n2, int l2);

// The blend n_l -> n_u at the field (1 <= n_l < n_u <= kMaxShell).
inline constexpr int kMaxShell = 60;
Result<FieldLine> HydrogenicLine(int n_l, int n_u, int Z, double field_G, double gs);

// The weak-field effective factor of the blend: the strength-weighted mean of
// its fine-structure lines' g_eff.
Result<double> HydrogenicGEff(int n_l, int n_u, int Z, double gs);

// The smallest fine-structure spacing of the shells' terms (cm^-1), for the
// verdict of a blend.
double HydrogenicSpacing(int n_l, int n_u, int Z);

}  // namespace zeeman
