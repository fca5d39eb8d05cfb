#include "platform/terminal.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>

#include "platform/writeall.h"

namespace zeeman {

namespace {

termios saved_modes{};
// Written last by TerminalSave, so a signal handler that sees it set also
// sees the complete record.
volatile sig_atomic_t saved_fd = -1;
volatile sig_atomic_t colours_changed = 0;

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

bool TerminalSave() {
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
  if (saved_fd >= 0) SetModes(saved_fd, modes);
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

void TerminalNoteColours(bool changed) { colours_changed = changed ? 1 : 0; }

}  // namespace zeeman
