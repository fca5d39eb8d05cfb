/*
 * Sizes and starts a pool of helper threads. One function takes the count from the request or the
 * CPU affinity mask, another cuts a count to what fits under RLIMIT_AS, and the last creates the
 * threads. No state is kept between calls, and an unreadable affinity mask, address limit or
 * mapped size gives 0 helpers.
 */
#include "os/processors.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace zeeman {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kArena = 64 * kMiB;
// A thread's stack: RLIMIT_STACK, or the C library's own size without one.
constexpr std::size_t kStackWithoutLimit = 32 * kMiB;

// The bytes of address space mapped now; false when they cannot be told.
bool MappedBytes(std::size_t& bytes) {
  const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[128];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return false;
  text[n] = '\0';
  char* end = nullptr;
  // The first field of statm is the total mapped size in pages, so parsing can stop at the first
  // blank.
  const unsigned long long pages = std::strtoull(text, &end, 10);
  if (end == text) return false;
  bytes = static_cast<std::size_t>(pages) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return true;
}

}  // namespace

int HelperThreads(int asked, int most) {
  if (asked >= 0) return std::min(asked, most);
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return std::clamp(CPU_COUNT(&set) - 1, 0, most);
}

int ThreadsWithinAddressLimit(int wanted, std::size_t reserve, std::size_t each) {
  rlimit as;
  if (wanted <= 0 || getrlimit(RLIMIT_AS, &as) != 0) return 0;
  if (as.rlim_cur == RLIM_INFINITY) return wanted;
  rlimit stack;
  std::size_t stack_bytes = kStackWithoutLimit;
  if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
    stack_bytes = static_cast<std::size_t>(stack.rlim_cur);
  }
  std::size_t mapped = 0;
  if (!MappedBytes(mapped)) return 0;
  const std::size_t limit = static_cast<std::size_t>(as.rlim_cur);
  // The sizes are unsigned: without this return the subtraction below would wrap to a huge room.
  if (limit <= mapped + reserve) return 0;
  const std::size_t per_thread = stack_bytes + kArena + each;
  // With a 1024 MiB limit, 100 mapped, 100 reserved, 8 of stack and 8 for `each`, 824 / 80 gives
  // 10 threads, even if 16 are wanted.
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted),
                                                (limit - mapped - reserve) / per_thread));
}

std::vector<pthread_t> StartHelperThreadsAt(const std::vector<void*>& seats, void* (*run)(void*)) {
  sigset_t all, old;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so blocking before pthread_create leaves no moment
  // when a helper could take a signal.
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::vector<pthread_t> threads;
  threads.reserve(seats.size());
  for (void* seat : seats) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, run, seat) != 0) break;
    threads.push_back(thread);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return threads;
}

}  // namespace zeeman
