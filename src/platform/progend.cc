// Placeholder until the module is written.
#include "platform/progend.h"
#include <cstdlib>

namespace zeeman {
ExitHook ExitProc() { return nullptr; }
void SetExitProc(ExitHook) {}
void EndProgram(int code) { std::exit(code); }
void RunExitHooks() {}
void RunTimeFault(const char*, const char*, int err) { std::exit(err); }
}  // namespace zeeman
