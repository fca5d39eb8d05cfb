// The report's own patterns of one transition, for the command line: its
// merged integer pattern and its real pattern, each exactly as the passes
// make them.  The notes of the pattern routines (the
// console lines of the passes) are dropped: the command line's output is
// only what it writes itself.
#pragma once

#include "core/pattern.h"
#include "core/transition.h"

namespace zeeman {

// The integer pattern the report writes for the transition (after
// OrderSigma).  False where the report has none: a level without a factor,
// factors outside -2 ... 5, J that allow no line.
bool ReportRunge(const Transition& t, TIRunge& out);

// The real pattern that the display pass draws.  False where it has none.
bool DisplayRunge(const Transition& t, TRunge& out);

}  // namespace zeeman
