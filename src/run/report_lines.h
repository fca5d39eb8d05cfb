// The report lines of one transition around the pattern block: the separator
// and the two level lines, and the pattern section.
#pragma once

#include "pattern/pattern.h"
#include "platform/textfile.h"

namespace zeeman {

// Lande factors of both levels as the level lines fixed them.  G is 10.0 for
// a factor that cannot be computed; the fraction is then not set.
struct LevelFactors {
  Real GL = 10.0, GU = 10.0;
  TFrac FL{0, 1}, FU{0, 1};
};

// Writes the separator and the lines "JL=..." and "JU=...".
LevelFactors WriteLevelLines(TextFile& report, Real JL, Real LL, Real SL,
                             Real JU, Real LU, Real SU);

// Writes the pattern block, the effective g and the rule, or the line that
// the Runge fraction cannot be computed.
void WritePatternSection(TextFile& report, Real JL, Real JU,
                         const LevelFactors& f);

}  // namespace zeeman
