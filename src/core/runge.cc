// The real Runge pattern: positions and normalised intensities of the pi and
// sigma components of one transition, half of the symmetric pattern.
#include "core/runge.h"

#include <cmath>

#include "core/shape.h"

namespace zeeman {

namespace {

// Neighbours closer than this are one component.
constexpr Real kMergeTolerance = 1E-4;
// Relative difference of the pi and sigma sums that is reported.
constexpr Real kNormTolerance = 1E-4;

// One pi entry per M >= 0 that both levels have; M = 0 is dropped for
// dJ = 0, where its intensity is 0.
void FillPi(TRunge& p, Real JL, Real GL, Real JU, Real GU, int dJ) {
  p.NPI = 0;
  p.NCOMP = 0;
  const Real jmin = JU < JL ? JU : JL;
  for (Real M = jmin - std::trunc(jmin); M <= jmin; M = M + 1) {
    const int k = p.NPI;
    p.NPI = p.NPI + 1;
    p.NCOMP = p.NPI;
    p.Shift[k] = std::fabs(GL - GU) * M;
    Real inten;
    if (dJ < 0) {
      inten = (JL - M) * (JL + M);
    } else if (dJ == 0) {
      inten = M * M;
    } else {
      inten = (JU - M) * (JU + M);
    }
    // Equal factors put the lines of +M and -M both at 0: one entry.
    if (GU == GL && M != 0) inten = inten * 2;
    p.Inten[k] = inten;
    if (inten == 0) {
      p.NPI = p.NPI - 1;
      p.NCOMP = p.NPI;
    }
  }
}

// One sigma entry per ML from JL downward, for the transition to MU = ML - 1.
void FillSigma(TRunge& p, Real JL, Real GL, Real JU, Real GU, int dJ) {
  Real ML = JL;
  for (Real MU = JL - 1; MU >= -JU; MU = MU - 1) {
    const int k = p.NCOMP;
    p.NCOMP = p.NCOMP + 1;
    p.Shift[k] = GL * ML - GU * MU;
    if (dJ < 0) {
      p.Inten[k] = (JL + ML) * (JL + ML - 1) / 4;
    } else if (dJ == 0) {
      p.Inten[k] = (JL + ML) * (JL - ML + 1) / 4;
    } else {
      p.Inten[k] = (JL - ML + 1) * (JL - ML + 2) / 4;
    }
    ML = ML - 1;
  }
}

void Merge(TRunge& p) {
  auto close = [](Real a, Real b) { return std::fabs(a - b) < kMergeTolerance; };
  const int npi = MergeNeighbours(p.Shift, p.Inten, 0, p.NPI, 0, close);
  p.NCOMP = MergeNeighbours(p.Shift, p.Inten, p.NPI, p.NCOMP, npi, close);
  p.NPI = npi;
}

// The checks the real pattern makes first, with their notes, in this
// order: J whole or half-whole, factors in range, a shape of line.  True
// with `dJ` set.
bool PatternGuards(Real JL, Real GL, Real JU, Real GU, PatternNotes& notes, int& dJ) {
  if (!IsHalfWhole(JL) || !IsHalfWhole(JU)) {
    notes.Add(NoteKind::kRungeBadJ, JL, JU);
    return false;
  }
  if (!FactorsInRange(GL, GU)) {
    notes.Add(NoteKind::kRungeBadFactors, GL, GU);
    return false;
  }
  return ShapeFits(JL, JU, dJ);
}

// SetRUNGE up to its normalisation check: the record filled and merged,
// its intensities not yet scaled; `total` is what they are scaled by.
bool FillRUNGE(TRunge& pattern, Real JL, Real GL, Real JU, Real GU,
               PatternNotes& notes, Real& total) {
  int dJ = 0;
  if (!PatternGuards(JL, GL, JU, GU, notes, dJ)) return false;

  FillPi(pattern, JL, GL, JU, GU, dJ);
  FillSigma(pattern, JL, GL, JU, GU, dJ);
  Merge(pattern);

  // The pi entry at 0 stands for one line, every other entry for two.
  Real pi_sum = 0;
  for (int i = 0; i < pattern.NPI; ++i) {
    pi_sum = pi_sum + (pattern.Shift[i] == 0 ? pattern.Inten[i] / 2
                                             : pattern.Inten[i]);
  }
  Real sigma_sum = 0;
  for (int i = pattern.NPI; i < pattern.NCOMP; ++i) {
    sigma_sum = sigma_sum + pattern.Inten[i];
  }
  if (std::fabs(pi_sum / sigma_sum - 1) > kNormTolerance) {
    notes.Add(NoteKind::kRungeNorm, (pi_sum / sigma_sum - 1) * 100);
  }
  total = pi_sum + sigma_sum;
  return true;
}

}  // namespace

bool SetRUNGE(TRunge& pattern, Real JL, Real GL, Real JU, Real GU,
              PatternNotes& notes) {
  Real total = 0;
  if (!FillRUNGE(pattern, JL, GL, JU, GU, notes, total)) return false;
  for (int i = 0; i < pattern.NCOMP; ++i) {
    pattern.Inten[i] = pattern.Inten[i] / total / 2.0;
  }
  return true;
}

// Factors at least this far apart merge no neighbours: the shifts of
// neighbours differ by |GL - GU| up to rounding errors below 1E-12 (shifts
// stay below 600 in magnitude), twice the merge tolerance.  Unmerged, the
// pi and sigma sums are those of the transition's J alone, which agree
// exactly for every J that ShapeFits lets through (tests/core/runge_test.cc
// checks them all): such a transition passes without a note.
constexpr Real kApartFactors = 2E-4;

bool CheckRUNGE(Real JL, Real GL, Real JU, Real GU, PatternNotes& notes) {
  // The guards of FillRUNGE, with its notes, before the short way.
  int dJ = 0;
  if (!PatternGuards(JL, GL, JU, GU, notes, dJ)) return false;
  if (std::fabs(GL - GU) >= kApartFactors) return true;
  TRunge scratch;
  Real total = 0;
  return FillRUNGE(scratch, JL, GL, JU, GU, notes, total);
}

}  // namespace zeeman
