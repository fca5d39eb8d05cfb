#include "os/progend.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <new>

#include "os/writeall.h"

namespace zeeman {

namespace {

// Process-wide: the handlers of the end signals run the hooks from here.
std::atomic<const Hook*> exit_slot{nullptr};
std::atomic<const Hook*> final_slot{nullptr};
static_assert(std::atomic<const Hook*>::is_always_lock_free,
              "the hook slot is read from signal handlers");

// A hook that keeps putting itself back would otherwise hold the program
// forever; no real chain is this long.
constexpr int kMaxHookRuns = 64;

// Signals that end the program and run the hooks.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGQUIT};

// Blocks the signals that would run the hooks a second time (and the break
// key, whose handler only records it) while the program is ending anyway.
void BlockEndSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEndSignals) sigaddset(&set, sig);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void OnEndSignal(int sig) { EndBySignal(sig); }

// The deferred end of an export (DeferEndSignals).
std::atomic<int> pending_signal{0};
std::atomic<bool> output_at_boundary{true};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnDeferredSignal(int sig) {
  if (output_at_boundary.load()) EndBySignal(sig);
  int none = 0;
  pending_signal.compare_exchange_strong(none, sig);
}

void EnsureStdFds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is `fd` itself, the lower ones being open.
    int n = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (n >= 0 && n != fd) {
      dup2(n, fd);
      close(n);
    }
  }
}

void InstallEndHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndSignals) sigaddset(&sa.sa_mask, sig);
  sigaddset(&sa.sa_mask, SIGINT);
  for (int sig : kEndSignals) {
    // A signal ignored at the start (nohup, a background job) stays ignored.
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }

  struct sigaction ign {};
  ign.sa_handler = SIG_IGN;
  sigemptyset(&ign.sa_mask);
  sigaction(SIGPIPE, &ign, nullptr);
}

}  // namespace

const Hook* ExitProc() { return exit_slot.load(); }

void SetExitProc(const Hook* hook) { exit_slot.store(hook); }

void ProgramStart() {
  EnsureStdFds();
  InstallEndHandlers();
}

namespace {
// The calls under way, of all threads (a helper may write while the main
// thread reads); lock-free, so the break key's handler may read it.
std::atomic<int> breakable_calls{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

void SetFinalExitHook(const Hook* hook) { final_slot.store(hook); }

void BeginBreakableCall() { breakable_calls.fetch_add(1); }
void EndBreakableCall() { breakable_calls.fetch_sub(1); }
bool InBreakableCall() { return breakable_calls.load() != 0; }

void RunExitHooks() {
  int saved_errno = errno;
  for (int i = 0; i < kMaxHookRuns; ++i) {
    // Taking the hook out of the slot first means each one runs once, even
    // when a signal arrives while the chain is running.
    const Hook* hook = exit_slot.exchange(nullptr);
    if (hook == nullptr) break;
    hook->Run();
  }
  RunHook(final_slot.load());
  errno = saved_errno;
}

void EndProgram(int code) {
  BlockEndSignals();
  RunExitHooks();
  _exit(code);
}

void EndBySignal(int sig) {
  BlockEndSignals();
  RunExitHooks();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);  // only if the default action did not end the process
}

void DeferEndSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnDeferredSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int sig : kEndSignals) sigaddset(&sa.sa_mask, sig);
  sigaddset(&sa.sa_mask, SIGINT);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
}

void SetOutputAtBoundary(bool at) { output_at_boundary.store(at); }

int PendingEndSignal() { return pending_signal.load(); }

void EndForMemory() {
  EndProgramSaying(kExitNoMemory, STDERR_FILENO,
                   "zeeman: out of memory (the address-space limit, ulimit -v, leaves the "
                   "program too little)\n");
}

void InstallMemoryEnd() {
  std::set_new_handler(&EndForMemory);
  std::set_terminate(&EndForMemory);
}

void EndProgramSaying(int code, int fd, std::string_view text) {
  BlockEndSignals();
  RunExitHooks();
  WriteAll(fd, text.data(), text.size());
  _exit(code);
}

}  // namespace zeeman
