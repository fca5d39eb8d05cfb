// Placeholder until the module is written.
#include "pattern/runge.h"

namespace zeeman {
bool SetRUNGE(TRunge&, Real, Real, Real, Real) { return false; }
}  // namespace zeeman
