#include "files/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

namespace zeeman {

namespace {

// The writer owns its buffer.
bool OwnsBuffer(const Writer& w) {
  return w.sink == Writer::Sink::kFile || w.sink == Writer::Sink::kFd ||
         w.sink == Writer::Sink::kGrowing;
}

// Releases what `w` owns and makes it closed; returns close's errno or 0.
int Release(Writer& w) {
  int err = 0;
  if (w.sink == Writer::Sink::kFile && close(w.fd) != 0 && errno != EINTR) err = errno;
  if (OwnsBuffer(w)) std::free(w.buf);
  w.sink = Writer::Sink::kNone;
  w.fd = -1;
  w.buf = nullptr;
  w.pos = 0;
  return err;
}

// Makes `w` a fresh writer of `sink` over `buf` (nullptr: one of its own).
// False when there is no memory for its own.
bool Attach(Writer& w, Writer::Sink sink, int fd, char* buf, std::string_view name) {
  (void)Release(w);
  w.error = Error{};
  w.name = name;
  w.grown.clear();
  if (buf == nullptr) buf = static_cast<char*>(std::malloc(kTextBufSize));
  if (buf == nullptr) return false;
  w.sink = sink;
  w.fd = fd;
  w.buf = buf;
  w.sent = 0;
  return true;
}

// True when `fd` and the open reader `other` are one file.
bool SameFile(int fd, const Reader& other) {
  struct stat a, b;
  return other.fd() >= 0 && fstat(fd, &a) == 0 && fstat(other.fd(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Cuts a regular file to length 0; anything else is left as it is, and so
// is an empty file (a new one, mostly): ext4 takes a cut to length 0 for a
// file being replaced and writes it back to disk when it is closed, which
// for a new report is only a cost.
int Truncate(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode) || st.st_size == 0) return 0;
  return TruncateRetrying(fd);
}

// Keeps the first write error.
void Fail(Writer& w, int err) {
  if (w.error.ok()) w.error = SystemError(err, "write", w.name);
}

// Empties the buffer: its bytes go to the file or into the growing text;
// after a failed write they are dropped; a fixed memory text cannot take
// more and fails as full.
void Drain(Writer& w) {
  const std::size_t n = w.pos;
  w.pos = 0;
  if (WriteFailed(w)) return;
  switch (w.sink) {
    case Writer::Sink::kFile:
    case Writer::Sink::kFd:
      if (const int err = WriteRetrying(w.fd, w.buf, n); err != 0) Fail(w, err);
      w.sent += n;
      return;
    case Writer::Sink::kGrowing:
      w.grown.append(w.buf, n);
      return;
    case Writer::Sink::kMemory:
      Fail(w, ENOSPC);
      return;
    case Writer::Sink::kNone:
      return;
  }
}

}  // namespace

Writer::~Writer() { (void)Release(*this); }

Error OpenWriter(Writer& w, const char* name, const Reader* apart_from, mode_t mode) {
  const int fd = OpenRetrying(name, O_WRONLY | O_CREAT, mode);
  if (fd < 0) return SystemError(errno, "open", name);
  int err = 0;
  if (apart_from != nullptr && SameFile(fd, *apart_from)) {
    err = EBUSY;
  } else {
    err = Truncate(fd);
  }
  if (err == 0 && !Attach(w, Writer::Sink::kFile, fd, nullptr, name)) err = ENOMEM;
  if (err != 0) {
    close(fd);
    return SystemError(err, "open", name);
  }
  return {};
}

void OpenWriterFd(Writer& w, int fd, std::string_view name) {
  // Without memory for the buffer: as at any allocation that fails.
  if (!Attach(w, Writer::Sink::kFd, fd, nullptr, name)) throw std::bad_alloc();
}

void OpenTextMemory(Writer& w, char* buf) {
  (void)Attach(w, Writer::Sink::kMemory, -1, buf, "(memory)");
}

void OpenGrowingText(Writer& w) {
  if (!Attach(w, Writer::Sink::kGrowing, -1, nullptr, "(memory)")) throw std::bad_alloc();
}

std::string_view GrownText(Writer& w) {
  Drain(w);
  return w.grown;
}

namespace writer_internal {

void EmptyBuffer(Writer& w) { Drain(w); }

void WriteSpilling(Writer& w, std::string_view text) {
  // A text of a whole buffer or more goes out as it stands, after what is
  // held: copying it through the buffer would only cost.
  if ((w.sink == Writer::Sink::kFile || w.sink == Writer::Sink::kFd) &&
      text.size() >= kTextBufSize) {
    Drain(w);
    if (WriteFailed(w)) return;
    if (const int err = WriteRetrying(w.fd, text.data(), text.size()); err != 0) Fail(w, err);
    w.sent += text.size();
    return;
  }
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const std::size_t room = kTextBufSize - w.pos;
    const std::size_t n = left < room ? left : room;
    std::memcpy(w.buf + w.pos, p, n);
    w.pos += n;
    p += n;
    left -= n;
    if (w.pos == kTextBufSize) Drain(w);
  }
}

}  // namespace writer_internal

void WriteLong(Writer& w, std::string_view text) {
  if (w.sink == Writer::Sink::kFile || w.sink == Writer::Sink::kFd) {
    writer_internal::WriteSpilling(w, text);
  } else {
    Write(w, text);
  }
}

Error FlushText(Writer& w) {
  if (w.sink == Writer::Sink::kFile || w.sink == Writer::Sink::kFd) Drain(w);
  return w.error;
}

Error CloseText(Writer& w) {
  if (w.sink != Writer::Sink::kFile && w.sink != Writer::Sink::kFd) return w.error;
  Drain(w);
  Error e = w.error;
  if (const int err = Release(w); err != 0 && e.ok()) e = SystemError(err, "close", w.name);
  w.error = Error{};
  return e;
}

}  // namespace zeeman
