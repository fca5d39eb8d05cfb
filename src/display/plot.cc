// Placeholder until the module is written.
#include "display/plot.h"

namespace zeeman {
void PlotPattern(const TRunge&) {}
void VBar(Real, Real, Real) {}
void HLine(Real, Real, Real) {}
}  // namespace zeeman
