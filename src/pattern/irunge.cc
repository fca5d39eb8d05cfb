// Placeholder until the module is written.
#include "pattern/irunge.h"

namespace zeeman {
bool SetIRUNGE(TIRunge&, Real, Real, TFrac, TFrac) { return false; }
void OrderSigma(TIRunge&) {}
}  // namespace zeeman
