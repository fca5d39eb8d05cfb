// Placeholder until the module is written.
#include "run/report_pass.h"

namespace zeeman {
bool ReportPass(const char*, const char*) { return true; }
}  // namespace zeeman
