#include "core/shape.h"

#include <cmath>

namespace zeeman {

bool IsHalfWhole(Real x) { return 2 * x - std::round(2 * x) == 0; }

bool FactorsInRange(Real GL, Real GU) {
  return GU <= 5.0 && GU >= -2.0 && GL <= 5.0 && GL >= -2.0;
}

bool ShapeFits(Real JL, Real JU, int& dJ) {
  const Real diff = JU - JL;
  const Real rounded = std::round(diff);
  if (rounded != -1 && rounded != 0 && rounded != 1) return false;
  if (diff != rounded) return false;  // one J whole, the other half-whole
  // The sigma loop runs from MU = JL - 1 down to -JU: floor(JL + JU) entries.
  // None means both J are 0 or one is negative; there is then no pattern to
  // normalise.
  const Real sum = JL + JU;
  if (!(sum >= 1)) return false;
  // With |JU - JL| <= 1 and JL + JU >= 1 both J are at least 0, and the pi
  // loop makes floor(Jmin) + 1 entries (one of them possibly dropped again).
  const Real jmin = JU < JL ? JU : JL;
  const Real count = std::floor(jmin) + 1 + std::floor(sum);
  if (!(count <= kMaxEntries)) return false;
  dJ = static_cast<int>(rounded);
  return true;
}

}  // namespace zeeman
