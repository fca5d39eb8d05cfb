// The pattern block of the report and the effective g.
#pragma once

#include "pattern/pattern.h"
#include "platform/textfile.h"

namespace zeeman {

// Writes the eight lines of the pattern block (counts, Runge fraction,
// relative intensities) to the report.
void WriteIRunge(TextFile& report, const TIRunge& pattern);

// The intensity-weighted mean position of one sigma polarisation.  A record
// with a zero denominator (which SetIRUNGE never leaves) gives 0.
void CalcGEff(const TIRunge& pattern, Real& G);

}  // namespace zeeman
