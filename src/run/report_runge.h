// The report's own computations for one transition, for the command line:
// its merged integer pattern, its real pattern, its block of lines, each
// exactly as the report pass makes it but without the console lines of the
// pattern routines (which would land on standard output).
#pragma once

#include "pattern/pattern.h"
#include "platform/textfile.h"

namespace zeeman {

// The quantum numbers of one transition, as ParseLevel gives them.
struct LevelPair {
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
};

// The integer pattern the report writes for the transition (after
// OrderSigma).  False where the report has none: a level without a factor,
// factors outside -2 ... 5, J that allow no line.
bool ReportRunge(const LevelPair& t, TIRunge& out);

// The real pattern that the display pass draws.  False where it has none.
bool DisplayRunge(const LevelPair& t, TRunge& out);

// The report's lines after the echo (separator, level lines, pattern
// section), in code page 866 with CR LF.
void WriteReportLines(TextFile& report, const LevelPair& t);

}  // namespace zeeman
