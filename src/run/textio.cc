// Placeholder until the module is written.
#include "run/textio.h"

#include <cstdlib>

namespace zeeman {
void OpenTextFile(TextFile&, int, const char*) {}
void FatalMessage(std::string_view) { std::exit(1); }
void WaitKey() {}
}  // namespace zeeman
