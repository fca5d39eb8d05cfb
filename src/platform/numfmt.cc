// Placeholder until the module is written.
#include "platform/numfmt.h"

namespace zeeman {
std::size_t FormatInt(char*, std::int64_t, int) { return 0; }
std::size_t FormatFixed(char*, double, int, int) { return 0; }
std::size_t FormatSci(char*, double) { return 0; }
}  // namespace zeeman
