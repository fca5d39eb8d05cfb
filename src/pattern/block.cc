// Placeholder until the module is written.
#include "pattern/block.h"

namespace zeeman {
void WriteIRunge(TextFile&, const TIRunge&) {}
void CalcGEff(const TIRunge&, Real& G) { G = 0; }
}  // namespace zeeman
