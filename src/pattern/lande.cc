// Placeholder until the module is written.
#include "pattern/lande.h"

namespace zeeman {
bool CheckJLS(Real, Real, Real) { return false; }
bool LandeG(Real&, Real, Real, Real) { return false; }
bool LandeFrac(TFrac&, Real, Real, Real) { return false; }
std::int64_t GCD(std::int64_t a, std::int64_t) { return a; }
}  // namespace zeeman
