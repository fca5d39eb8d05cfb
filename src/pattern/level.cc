// Placeholder until the module is written.
#include "pattern/level.h"

namespace zeeman {
bool ParseIntField(std::string_view, int&) { return false; }
bool ParseLevel(std::string_view, Real&, Real&, Real&) { return false; }
}  // namespace zeeman
