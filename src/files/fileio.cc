#include "files/fileio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "os/progend.h"
#include "text/visible.h"

namespace zeeman {

namespace {

InterruptHook interrupt_hook = nullptr;

// A call that failed with EINTR is tried again after the hook.
bool Again(long rc) {
  if (rc >= 0 || errno != EINTR) return false;
  if (interrupt_hook != nullptr) interrupt_hook();
  return true;
}

}  // namespace

void SetFileInterruptHook(InterruptHook hook) { interrupt_hook = hook; }

int OpenRetrying(const char* name, int flags, mode_t mode) {
  int fd;
  BreakableCall breakable(interrupt_hook);
  do {
    fd = open(name, flags | O_CLOEXEC, mode);
  } while (Again(fd));
  return fd;
}

ssize_t ReadRetrying(int fd, char* buf, std::size_t len) {
  ssize_t n;
  BreakableCall breakable(interrupt_hook);
  do {
    n = read(fd, buf, len);
  } while (Again(n));
  return n;
}

int TruncateRetrying(int fd) {
  int rc;
  do {
    rc = ftruncate(fd, 0);
  } while (Again(rc));
  return rc == 0 ? 0 : errno;
}

int WriteRetrying(int fd, const char* data, std::size_t len) {
  BreakableCall breakable(interrupt_hook);
  return WriteAll(fd, data, len, interrupt_hook);
}

void WriteStderr(std::string_view text) {
  const std::string shown = VisibleMessage(text);
  (void)WriteAll(STDERR_FILENO, shown.data(), shown.size());
}

bool IsTerminalFd(int fd) { return isatty(fd) == 1; }

}  // namespace zeeman
