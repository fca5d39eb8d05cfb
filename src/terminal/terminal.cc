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

// The descriptor the colours were changed on; -1 while none are.
volatile sig_atomic_t colours_fd = -1;

// The modes applied last (the run's, the key wait's or the line read's), for
// a return from a stop.
termios applied_modes{};
volatile sig_atomic_t applied_valid = 0;

// The undo of the graphics screen shown.  A note is written into the record
// not in the slot and then put there in one store, so that a restore from a
// signal handler finds either the old undo or the new one, whole.
struct ScreenUndo {
  int fd = -1;
  char bytes[kMaxScreenUndo];
  std::size_t len = 0;
};
ScreenUndo screen_records[2];
int next_record = 0;
std::atomic<const ScreenUndo*> screen_shown{nullptr};
static_assert(std::atomic<const ScreenUndo*>::is_always_lock_free,
              "the screen's undo is taken by signal handlers");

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

// The restore at every end of the program (os/progend.h), in place from the
// first report on.
void RunRestore(void*) { TerminalRestore(); }
const Hook restore_hook{RunRestore, nullptr};
void InstallRestore() { SetFinalExitHook(&restore_hook); }

void Append(ScreenUndo& undo, std::string_view bytes) {
  undo.len += bytes.copy(undo.bytes + undo.len, sizeof undo.bytes - undo.len);
}

// The record not in the slot, filled with `change`.
const ScreenUndo* NextUndo(int fd, const ScreenChange& change) {
  ScreenUndo& undo = screen_records[next_record];
  next_record ^= 1;
  undo.fd = fd;
  undo.len = 0;
  Append(undo, change.image);
  Append(undo, change.margins);
  Append(undo, change.cursor);
  Append(undo, change.screen);
  return &undo;
}

}  // namespace

bool TerminalSave() {
  InstallRestore();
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
  TerminalLeaveScreen();
  if (int fd = colours_fd; fd >= 0) {
    colours_fd = -1;
    WriteAll(fd, kSgrReset, sizeof kSgrReset - 1);
  }
  if (saved_fd >= 0) SetModes(saved_fd, saved_modes);
  errno = saved_errno;
}

void TerminalNoteColours(int fd, bool changed) {
  if (changed) InstallRestore();
  colours_fd = changed ? fd : -1;
}

bool TerminalColoursNoted() { return colours_fd >= 0; }

void TerminalNoteScreen(int fd, const ScreenChange& change) {
  InstallRestore();
  screen_shown.store(NextUndo(fd, change));
}

void TerminalChangeScreen(int fd, const ScreenChange& change) {
  const ScreenUndo* shown = screen_shown.load();
  if (shown == nullptr) return;
  // Taken by a restore in the meantime: it stays left.
  screen_shown.compare_exchange_strong(shown, NextUndo(fd, change));
}

void TerminalLeaveScreen() {
  // Taken out of the slot first: a signal in the middle of the write does
  // not write it again.
  if (const ScreenUndo* undo = screen_shown.exchange(nullptr); undo != nullptr) {
    WriteAll(undo->fd, undo->bytes, undo->len);
  }
}

bool TerminalScreenShown() { return screen_shown.load() != nullptr; }

namespace {

void OnStop(int);

void InstallStopHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
}

// The terminal goes back to what the user had, then the process stops by the
// signal's default action; it goes on here after SIGCONT.
void OnStop(int) {
  int saved_errno = errno;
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

}  // namespace zeeman
