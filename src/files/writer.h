// The one writer of text output: a buffer in front of a file it creates, a
// descriptor the caller owns (standard output), or memory.
//
// Write, WriteLn and Reserve/Commit only copy into the buffer; the buffer
// goes out when it has no room for what comes next, at FlushText and at
// CloseText.  Write errors are values: the first failed write is kept as an
// Error (op "write", the errnum, the writer's name as file; EPIPE for a
// reader that went away), everything written after it is dropped, and
// FlushText and CloseText return it; WriteFailed tells it at any time, for
// a caller that must stop at once.  Nothing here ends the program.
//
// Memory is one buffer of kTextBufSize bytes per writer, whatever is
// written; a growing memory text also keeps all it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/error.h"
#include "files/fileio.h"
#include "files/reader.h"

namespace zeeman {

struct Writer {
  enum class Sink : unsigned char { kNone, kFile, kFd, kMemory, kGrowing };
  Sink sink = Sink::kNone;
  int fd = -1;
  std::size_t pos = 0;  // bytes held in buf
  std::uint64_t sent = 0;  // bytes given to the file or descriptor since it was opened
  char* buf = nullptr;  // kTextBufSize bytes while open
  Error error;          // the first failed write
  std::string name;
  std::string grown;    // a growing memory text: what left buf

  Writer() = default;
  // Releases the buffer and closes a file without writing what is held.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
};

// Creates or truncates the file `name` for writing (`mode` before the
// umask); `w` must not be open.  The Error has op "open" and file `name`
// (its errnum 21 for a directory).  When `apart_from` is an open reader and
// `name` turns out to be its file (a symbolic or hard link to it: same
// device and inode), fails with EBUSY (16) before anything is truncated:
// the file is opened without truncating, compared, and only then cut to
// length 0 (regular files only; a device or a FIFO has no length to cut).
Error OpenWriter(Writer& w, const char* name, const Reader* apart_from = nullptr,
                 mode_t mode = 0666);

// Output to the open descriptor `fd`, which stays the caller's; `name`
// names it in errors ("" for none: "write: Broken pipe").
void OpenWriterFd(Writer& w, int fd, std::string_view name = {});

// Output into `buf` (kTextBufSize bytes, kept by the caller), which then
// holds it; output beyond kTextBufSize bytes fails like a full disk
// (ENOSPC, file "(memory)").
void OpenTextMemory(Writer& w, char* buf);

// Output into memory that grows as needed; GrownText is all of it.
void OpenGrowingText(Writer& w);
std::string_view GrownText(Writer& w);

// What a memory text of OpenTextMemory holds; ClearText empties it.
inline std::string_view TextHeld(const Writer& w) { return {w.buf, w.pos}; }
inline void ClearText(Writer& w) { w.pos = 0; }

inline bool WriteFailed(const Writer& w) { return !w.error.ok(); }
inline const Error& WriteError(const Writer& w) { return w.error; }

namespace writer_internal {
// The slow paths: text that does not fit the buffer's free room, and the
// buffer's bytes going out to make room.
void WriteSpilling(Writer& w, std::string_view text);
void EmptyBuffer(Writer& w);
}  // namespace writer_internal

// Appends text; WriteLn appends CR LF.  Inline: the common case is one copy
// into the buffer.
inline void Write(Writer& w, std::string_view text) {
  if (text.size() <= kTextBufSize - w.pos) {
    std::memcpy(w.buf + w.pos, text.data(), text.size());
    w.pos += text.size();
    return;
  }
  writer_internal::WriteSpilling(w, text);
}

// Appends a text of kTextBufSize bytes or more: to a file or a descriptor
// it goes out at once, after what is held, without a copy into the buffer;
// to memory as Write.
void WriteLong(Writer& w, std::string_view text);

inline void WriteLn(Writer& w) {
  if (kTextBufSize - w.pos < 2) {
    // With one byte free the CR ends the buffer and the LF begins the next:
    // the buffer goes out whole, so that a long output is written in whole
    // buffers at whole buffers' offsets (the kernel takes whole pages with
    // less work than writes that end inside one).
    writer_internal::WriteSpilling(w, "\r\n");
    return;
  }
  w.buf[w.pos] = '\r';
  w.buf[w.pos + 1] = '\n';
  w.pos += 2;
}

// Formatting straight into the buffer: Reserve returns room for `n` bytes
// (n <= kTextBufSize), writing out what is held first when fewer are free;
// Commit(w, m) with m <= n then appends the first m bytes written there.
// Nothing else may write to `w` between the two.
inline char* Reserve(Writer& w, std::size_t n) {
  if (kTextBufSize - w.pos < n) writer_internal::EmptyBuffer(w);
  return w.buf + w.pos;
}

inline void Commit(Writer& w, std::size_t n) { w.pos += n; }

// Of `n` bytes about to be written, the most that end the output at a
// whole buffer (kTextBufSize bytes) from where it was opened, counting what
// is held; 0 where none does.  Written so, a text goes out in the blocks
// that the buffer itself writes, at the same places of the file: the kernel
// takes whole pages with less work than writes that end inside one.
inline std::size_t WholeBuffersPart(const Writer& w, std::size_t n) {
  const std::size_t over = static_cast<std::size_t>((w.sent + w.pos + n) % kTextBufSize);
  return over <= n ? n - over : 0;
}

// Writes out what is held now.  Returns the first write error (also one of
// an earlier write); nothing to do for memory.
Error FlushText(Writer& w);

// Flushes, then closes a file (a close error has op "close"); a descriptor
// of OpenWriterFd stays open, a memory text keeps what it holds.  Returns the
// first error.  The writer can be opened again; nothing is done for one
// that is not open.
Error CloseText(Writer& w);

}  // namespace zeeman
