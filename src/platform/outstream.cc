#include "platform/outstream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zeeman {

namespace {

constexpr std::size_t kFlushAt = 64 * 1024;

// Writes all of [p, p + n) to `fd`; 0 or the errno of the failure.
int WriteFd(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (w == 0) return EIO;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return 0;
}

}  // namespace

void OpenOutStream(OutStream& out, int fd) {
  out = OutStream{};
  out.fd = fd;
}

bool OutFlush(OutStream& out) {
  if (out.error != 0) return false;
  if (out.fd < 0) return true;
  out.error = WriteFd(out.fd, out.held.data(), out.held.size());
  out.held.clear();
  return out.error == 0;
}

bool OutWrite(OutStream& out, std::string_view text) {
  if (out.error != 0) return false;
  out.held.append(text);
  if (out.fd >= 0 && out.held.size() >= kFlushAt) return OutFlush(out);
  return true;
}

void WriteStderr(std::string_view text) {
  (void)WriteFd(STDERR_FILENO, text.data(), text.size());
}

bool IsTerminalFd(int fd) { return isatty(fd) == 1; }

std::string ErrorText(int err) { return std::strerror(err); }

}  // namespace zeeman
