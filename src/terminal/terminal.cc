#include "terminal/terminal.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "os/progend.h"
#include "os/writeall.h"

namespace zeeman {

namespace {

termios saved_modes{};
// Written last by TerminalSave, so a signal handler that sees it set also
// sees the complete record.
volatile sig_atomic_t saved_fd = -1;
volatile sig_atomic_t colours_changed = 0;

// The modes applied last (the run's, the key wait's or the line read's), for
// a return from a stop.
termios applied_modes{};
volatile sig_atomic_t applied_valid = 0;

std::atomic<const Hook*> leave_hook{nullptr};
std::atomic<const Hook*> resumed_hook{nullptr};

constexpr char kSgrReset[] = "\x1b[0m";

// tcsetattr with SIGTTOU blocked, so that a restore from a process that was
// moved to the background still happens instead of stopping it.
void SetModes(int fd, const termios& modes) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  while (tcsetattr(fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

namespace {
// The restore at every end of the program (os/progend.h).
void RunRestore(void*) { TerminalRestore(); }
const Hook restore_hook{RunRestore, nullptr};
}  // namespace

bool TerminalSave() {
  SetFinalExitHook(&restore_hook);
  if (saved_fd >= 0) return true;
  for (int fd = 0; fd <= 2; ++fd) {
    if (tcgetattr(fd, &saved_modes) == 0) {
      saved_fd = fd;
      return true;
    }
  }
  return false;
}

bool TerminalSaved() { return saved_fd >= 0; }

int TerminalFd() { return saved_fd; }

const termios& SavedModes() { return saved_modes; }

void TerminalApply(const termios& modes) {
  if (saved_fd < 0) return;
  applied_valid = 0;
  applied_modes = modes;
  applied_valid = 1;
  SetModes(saved_fd, modes);
}

void TerminalRestore() {
  int saved_errno = errno;
  if (saved_fd >= 0) SetModes(saved_fd, saved_modes);
  if (colours_changed) {
    colours_changed = 0;
    WriteAll(STDOUT_FILENO, kSgrReset, sizeof kSgrReset - 1);
  }
  errno = saved_errno;
}

void SetTerminalLeaveHook(const Hook* hook) { leave_hook.store(hook); }

const Hook* TerminalLeaveHook() { return leave_hook.load(); }

namespace {

void OnStop(int);

void InstallStopHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
}

// The screen and the modes go back to what the user had, then the process
// stops by the signal's default action; it goes on here after SIGCONT.
void OnStop(int) {
  int saved_errno = errno;
  RunHook(leave_hook.load());
  TerminalRestore();
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued (the SIGCONT handler has run).
  InstallStopHandler();
  errno = saved_errno;
}

void OnContinue(int) {
  int saved_errno = errno;
  if (saved_fd >= 0 && applied_valid) SetModes(saved_fd, applied_modes);
  RunHook(resumed_hook.load());
  errno = saved_errno;
}

}  // namespace

void TerminalHandleStop(const Hook* resumed) {
  resumed_hook.store(resumed);
  struct sigaction old {};
  if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  InstallStopHandler();
  struct sigaction sa {};
  sa.sa_handler = OnContinue;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGCONT, &sa, nullptr);
}

void TerminalNoteColours(bool changed) {
  if (changed) SetFinalExitHook(&restore_hook);
  colours_changed = changed ? 1 : 0;
}

bool TerminalColoursNoted() { return colours_changed != 0; }

}  // namespace zeeman
