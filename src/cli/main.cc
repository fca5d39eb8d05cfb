#include "cli/entry.h"
#include "os/progend.h"

namespace {

// Before every other object of the program is made: memory that cannot be
// had ends the program with a message (os/progend.h), also in a static
// initializer.
struct MemoryEnd {
  MemoryEnd() { zeeman::InstallMemoryEnd(); }
} memory_end __attribute__((init_priority(101)));

}  // namespace

int main(int argc, char** argv) { return zeeman::RunProgram(argc, argv); }
