// Placeholder until the module is written.
#include "run/display_pass.h"

namespace zeeman {
void DisplayPass(const char*) {}
}  // namespace zeeman
