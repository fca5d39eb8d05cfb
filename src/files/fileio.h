// What the reader and the writer of text files share: the buffer's size, the
// longest line, the bytes that end lines, and the system calls that may block
// (open, read, write), each tried again after a signal.
//
// A blocking call that a signal interrupts (EINTR) runs the interrupt hook
// and is tried again: the console ends the program in the hook when the
// break key was pressed.  While such a call is under way it is a breakable
// call (os/progend.h), so that a break key that arrives just before the call
// blocks is not missed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "os/writeall.h"

namespace zeeman {

// The buffer of an open file, and the block in which output goes to it: the
// report pass writes some 100 MB, and in blocks of 64 KiB it took about a
// fifth longer than in these (larger blocks gain nothing more).
inline constexpr std::size_t kTextBufSize = 128 * 1024;

// The most characters a line keeps; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxLine = 255;

inline constexpr char kCR = '\r';
inline constexpr char kLF = '\n';
inline constexpr char kCtrlZ = '\x1A';  // ends the readable text

// Called when a blocking call on a file was interrupted by a signal, before
// it is tried again.  nullptr (the start) for none.
void SetFileInterruptHook(InterruptHook hook);

// open(2) with O_CLOEXEC (and `mode` before the umask when creating),
// tried again after a signal.  Returns the descriptor, or -1 with errno set.
int OpenRetrying(const char* name, int flags, mode_t mode = 0666);

// read(2), tried again after a signal.  Returns read's result (errno set
// when it is negative).
ssize_t ReadRetrying(int fd, char* buf, std::size_t len);

// The ftruncate(fd, 0) of a regular file, tried again after a signal.
// Returns 0 or the errno.
int TruncateRetrying(int fd);

// WriteAll (os/writeall.h) as a breakable call, with the interrupt hook.
// Returns 0 or the errno.
int WriteRetrying(int fd, const char* data, std::size_t len);

// Writes `text` to standard error, its control characters quoted
// (VisibleMessage, text/visible.h: every message line ends with its line
// feed and the next one starts "zeeman: "); a failure there is ignored.
void WriteStderr(std::string_view text);

// True when `fd` is a terminal.
bool IsTerminalFd(int fd);

}  // namespace zeeman
