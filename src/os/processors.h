// How many threads a pass may start beside the main one, and their start.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <vector>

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

// Starts a thread `run(seat)` for each seat, in order, with every signal
// blocked in it (the break key and the end signals stay the main thread's);
// stops at the first that cannot be started.  Returns the threads started:
// those of the first seats.
template <class Seat>
std::vector<pthread_t> StartHelperThreads(std::vector<Seat>& seats, void* (*run)(void*));

// The same for seats given by their addresses.
std::vector<pthread_t> StartHelperThreadsAt(const std::vector<void*>& seats, void* (*run)(void*));

template <class Seat>
std::vector<pthread_t> StartHelperThreads(std::vector<Seat>& seats, void* (*run)(void*)) {
  std::vector<void*> at;
  at.reserve(seats.size());
  for (Seat& seat : seats) at.push_back(&seat);
  return StartHelperThreadsAt(at, run);
}

}  // namespace zeeman
