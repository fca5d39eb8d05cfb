// How many threads a pass may start beside the main one.
#pragma once

#include <cstddef>

namespace zeeman {

// `asked` when it is 0 or more, else one fewer than the processors this
// process may run on (sched_getaffinity; 0 when that cannot be told); at
// most `most` either way.
int HelperThreads(int asked, int most);

// How many of `wanted` threads an address-space limit (RLIMIT_AS) leaves
// room for: all without a limit; with one, as many as fit beside what is
// mapped now (/proc/self/statm) and `reserve` bytes kept for the main
// thread, each taking its stack, a heap arena of the allocator (which
// reserves 64 MiB of address space for each thread that allocates) and
// `each` bytes of its own.  None when the room cannot be told.
int ThreadsWithinAddressLimit(int wanted, std::size_t reserve, std::size_t each);

}  // namespace zeeman
