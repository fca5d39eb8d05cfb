// Writing a whole buffer to a descriptor: the one write loop of the program.
#pragma once

#include <cstddef>

namespace zeeman {

// Writes all `len` bytes of `data` to `fd`.  Returns 0, or the errno of the
// failure.  One rule for every writer: EINTR is retried; EAGAIN (a
// descriptor in non-blocking mode) waits in poll until the descriptor takes
// more; a write that takes nothing counts as the failure EIO, so the loop
// always ends.  Only async-signal-safe calls (write, poll), and errno is
// left as it was: usable from a signal handler.
int WriteAll(int fd, const void* data, std::size_t len);

}  // namespace zeeman
