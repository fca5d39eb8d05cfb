// The writer: CR LF lines, truncation, the refusal of its own input, large
// outputs, formatting into the buffer, memory texts, write errors as values
// (a full disk, a reader that went away), writes continued after signals.
#include "files/writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/reader.h"
#include "support/interrupter.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// A fresh scratch directory per test.
class WriterTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  std::string Path(const char* name) const { return dir_ / name; }

  std::string Make(const char* name, const std::string& bytes) const {
    const std::string path = Path(name);
    WriteFile(path, bytes);
    return path;
  }

  static std::string Slurp(const std::string& path) { return ReadFile(path).value_or(""); }

  ScratchDir dir_{"writer"};
};

TEST_F(WriterTest, WritesCrLfLines) {
  const std::string path = Path("out.dat");
  Writer f;
  ASSERT_TRUE(OpenWriter(f, path.c_str()).ok());
  Write(f, "abc");
  Write(f, "");
  WriteLn(f);
  WriteLn(f);
  Write(f, std::string_view("x\0y", 3));
  WriteLn(f);
  Write(f, "\xCD\xCD");
  EXPECT_TRUE(CloseText(f).ok());
  EXPECT_EQ(Slurp(path), std::string("abc\r\n\r\nx\0y\r\n\xCD\xCD", 14));
}

TEST_F(WriterTest, WriteTruncatesAndReopens) {
  const std::string path = Make("out.dat", std::string(100000, 'o'));
  Writer f;
  ASSERT_TRUE(OpenWriter(f, path.c_str()).ok());
  Write(f, "first");
  EXPECT_TRUE(CloseText(f).ok());
  EXPECT_TRUE(CloseText(f).ok());  // a second close does nothing
  EXPECT_EQ(Slurp(path), "first");
  ASSERT_TRUE(OpenWriter(f, path.c_str()).ok());
  WriteLn(f);
  EXPECT_TRUE(CloseText(f).ok());
  EXPECT_EQ(Slurp(path), "\r\n");
}

// The report is never its own input: a name that leads to the open input
// (a symbolic or a hard link, or the same name) fails with EBUSY and leaves
// the file as it was; another file is truncated as always.
TEST_F(WriterTest, WriteRefusesTheOpenInputItself) {
  const std::string input = Make("in.dat", "keep\r\n\r\n");
  const std::string other = Make("other.dat", "old contents");
  ASSERT_EQ(symlink(input.c_str(), Path("sym.dat").c_str()), 0);
  ASSERT_EQ(link(input.c_str(), Path("hard.dat").c_str()), 0);
  Reader in;
  ASSERT_TRUE(in.Open(input.c_str()).ok());
  for (const char* name : {"sym.dat", "hard.dat", "in.dat"}) {
    Writer out;
    const Error e = OpenWriter(out, Path(name).c_str(), &in);
    EXPECT_EQ(e.errnum, EBUSY) << name;
    EXPECT_EQ(e.op, "open") << name;
    EXPECT_EQ(out.fd, -1) << name;
    EXPECT_EQ(Slurp(input), "keep\r\n\r\n") << name;
  }
  Writer out;
  ASSERT_TRUE(OpenWriter(out, other.c_str(), &in).ok());
  Write(out, "new");
  EXPECT_TRUE(CloseText(out).ok());
  EXPECT_EQ(Slurp(other), "new");
  // Without an input to keep apart from, the same name is simply replaced.
  EXPECT_TRUE(in.Close().ok());
  ASSERT_TRUE(OpenWriter(out, Path("sym.dat").c_str()).ok());
  EXPECT_TRUE(CloseText(out).ok());
  EXPECT_EQ(Slurp(input), "");
}

// Outputs far larger than the buffer, in small pieces (each line end may
// fall on the block's last byte) and in single writes bigger than a block.
TEST_F(WriterTest, LargeOutputs) {
  const std::string path = Path("out.dat");
  std::string want;
  Writer f;
  ASSERT_TRUE(OpenWriter(f, path.c_str()).ok());
  for (int i = 0; i < 200000; ++i) {
    const std::string piece = std::to_string(i * 7919 % 100003);
    Write(f, piece);
    WriteLn(f);
    want += piece + "\r\n";
  }
  std::string big;
  for (std::size_t i = 0; i < 3 * kTextBufSize + 17; ++i) {
    big += static_cast<char>('A' + i % 23);
  }
  Write(f, big);
  Write(f, std::string(kTextBufSize - 1, '.'));
  WriteLn(f);
  want += big + std::string(kTextBufSize - 1, '.') + "\r\n";
  EXPECT_TRUE(CloseText(f).ok());
  EXPECT_EQ(Slurp(path), want);
}

// A line end that meets the buffer's last byte: the CR ends the buffer,
// which goes out whole, and the LF begins the next, so that the writes of
// a long text stay whole buffers at whole buffers' offsets.
TEST_F(WriterTest, LineEndAtTheBuffersEndKeepsWholeBuffers) {
  const std::string path = Path("out.dat");
  Writer f;
  ASSERT_TRUE(OpenWriter(f, path.c_str()).ok());
  Write(f, std::string(kTextBufSize - 1, '.'));
  WriteLn(f);
  EXPECT_EQ(f.sent, kTextBufSize);
  EXPECT_EQ(TextHeld(f), "\n");
  Write(f, std::string(kTextBufSize - 2, ':'));
  WriteLn(f);
  EXPECT_EQ(f.sent, 2 * kTextBufSize);
  EXPECT_TRUE(CloseText(f).ok());
  EXPECT_EQ(Slurp(path), std::string(kTextBufSize - 1, '.') + "\r\n" +
                             std::string(kTextBufSize - 2, ':') + "\r\n");
}

// Formatting straight into the buffer: Reserve makes room (flushing when
// the free room is short of it), Commit keeps a part of it; mixed with Write
// and WriteLn so that reservations meet the block's end at every offset.
// FlushText puts out what is held at once.
TEST_F(WriterTest, ReserveCommitAndFlush) {
  const std::string path = Path("out.dat");
  std::string want;
  Writer f;
  ASSERT_TRUE(OpenWriter(f, path.c_str()).ok());
  std::mt19937 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const std::size_t n = 1 + rng() % 400;
    const std::size_t keep = rng() % (n + 1);
    char* p = Reserve(f, n);
    for (std::size_t k = 0; k < n; ++k) p[k] = static_cast<char>('a' + (i + k) % 26);
    Commit(f, keep);
    for (std::size_t k = 0; k < keep; ++k) want += static_cast<char>('a' + (i + k) % 26);
    if (i % 3 == 0) {
      WriteLn(f);
      want += "\r\n";
    }
    if (i % 7 == 0) {
      const std::string piece(rng() % 50, '0' + i % 10);
      Write(f, piece);
      want += piece;
    }
  }
  char* whole = Reserve(f, kTextBufSize);  // a whole block: flushes first
  std::fill(whole, whole + kTextBufSize, '#');
  Commit(f, kTextBufSize);
  want += std::string(kTextBufSize, '#');
  Write(f, "tail");
  want += "tail";
  EXPECT_TRUE(FlushText(f).ok());
  EXPECT_EQ(Slurp(path), want);
  WriteLn(f);
  EXPECT_TRUE(CloseText(f).ok());
  EXPECT_EQ(Slurp(path), want + "\r\n");
}

// A memory text holds what is written, up to a whole buffer; one byte more
// fails like a full disk.  A growing one takes what comes.
TEST_F(WriterTest, MemoryText) {
  std::vector<char> buf(kTextBufSize);
  Writer f;
  OpenTextMemory(f, buf.data());
  Write(f, "abc");
  WriteLn(f);
  std::memcpy(Reserve(f, 4), "1234", 4);
  Commit(f, 4);
  EXPECT_EQ(TextHeld(f), "abc\r\n1234");
  ClearText(f);
  EXPECT_EQ(TextHeld(f), "");
  Write(f, std::string(kTextBufSize, 'x'));
  EXPECT_EQ(TextHeld(f).size(), kTextBufSize);
  EXPECT_TRUE(CloseText(f).ok());  // nothing to close
  EXPECT_EQ(TextHeld(f).size(), kTextBufSize);  // still held
  {
    std::vector<char> b(kTextBufSize);
    Writer m;
    OpenTextMemory(m, b.data());
    Write(m, std::string(kTextBufSize - 1, 'x'));
    EXPECT_FALSE(WriteFailed(m));
    WriteLn(m);
    EXPECT_EQ(WriteError(m).errnum, ENOSPC);
    EXPECT_EQ(ErrorText(WriteError(m)), "(memory): write: No space left on device");
  }
  Writer g;
  OpenGrowingText(g);
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    const std::string piece(i % 200, static_cast<char>('a' + i % 26));
    Write(g, piece);
    WriteLn(g);
    std::memcpy(Reserve(g, 3), "<>|", 3);
    Commit(g, 2);
    want += piece + "\r\n<>";
  }
  EXPECT_TRUE(FlushText(g).ok());
  EXPECT_TRUE(GrownText(g) == want);
}

TEST_F(WriterTest, OpenFailuresGiveErrno) {
  Writer f;
  EXPECT_EQ(OpenWriter(f, Path("nodir/x.dat").c_str()).errnum, ENOENT);
  const Error e = OpenWriter(f, dir_.path().c_str());
  EXPECT_EQ(e.errnum, EISDIR);
  EXPECT_EQ(e.op, "open");
  EXPECT_EQ(e.file, dir_.path());
  EXPECT_EQ(f.fd, -1);
  if (geteuid() != 0) {  // root passes permission checks
    const std::string locked = Make("locked.dat", "x");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(OpenWriter(f, locked.c_str()).errnum, EACCES);
  }
}

// ENOSPC shows at the flush: at the close for a short text, within Write
// for a long one; it is kept, what follows is dropped, and the close gives
// it again.  A close error is one too.
TEST_F(WriterTest, WriteErrorsAreValues) {
  {
    Writer f;
    ASSERT_TRUE(OpenWriter(f, "/dev/full").ok());
    Write(f, "abc");
    WriteLn(f);
    EXPECT_FALSE(WriteFailed(f));
    const Error e = CloseText(f);
    EXPECT_EQ(ErrorLine(e), "zeeman: /dev/full: write: No space left on device\n");
  }
  {
    Writer f;
    ASSERT_TRUE(OpenWriter(f, "/dev/full").ok());
    Write(f, std::string(kTextBufSize + 1, 'x'));
    EXPECT_EQ(WriteError(f).errnum, ENOSPC);
    Write(f, "more");
    EXPECT_EQ(FlushText(f).errnum, ENOSPC);
    EXPECT_EQ(CloseText(f).errnum, ENOSPC);
  }
  {
    Writer f;
    ASSERT_TRUE(OpenWriter(f, Path("out.dat").c_str()).ok());
    Write(f, "x");
    close(f.fd);  // the descriptor goes away behind the writer's back
    const Error e = CloseText(f);
    EXPECT_EQ(e.errnum, EBADF);
    EXPECT_EQ(e.op, "write");  // the held byte could not go out first
  }
  {
    Writer f;
    ASSERT_TRUE(OpenWriter(f, Path("out.dat").c_str()).ok());
    Write(f, "x");
    EXPECT_TRUE(FlushText(f).ok());
    close(f.fd);
    const Error e = CloseText(f);
    EXPECT_EQ(e.errnum, EBADF);
    EXPECT_EQ(e.op, "close");
  }
}


// Signals interrupt blocking reads and writes on pipes: reads are retried,
// writes continued after a short count or EINTR (support/interrupter.h).

TEST_F(WriterTest, InterruptedWriteIsContinued) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string name = "/dev/fd/" + std::to_string(fds[1]);
  Writer f;
  ASSERT_TRUE(OpenWriter(f, name.c_str()).ok());
  close(fds[1]);
  std::string want;
  for (int i = 0; want.size() < 4 * 1024 * 1024; ++i) {
    want += std::to_string(i) + "\r\n";
  }
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) != 0) {
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
      if (got.size() % 8 == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    close(fds[0]);
  });
  {
    Interrupter interrupter;
    Write(f, want);  // blocks on the full pipe again and again
    EXPECT_TRUE(CloseText(f).ok());
  }
  reader.join();
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  EXPECT_GT(Interrupter::signals(), 0);
}

// On a descriptor the caller owns (standard output): a reader that went
// away gives EPIPE, kept, and the descriptor stays open.
TEST(WriterFd, WriteErrorsAreKeptAndStopTheOutput) {
  signal(SIGPIPE, SIG_IGN);  // as ProgramStart leaves it
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // the reader goes away
  Writer out;
  OpenWriterFd(out, fds[1]);
  Write(out, "held");  // only buffered so far
  EXPECT_FALSE(WriteFailed(out));
  const Error e = FlushText(out);
  EXPECT_EQ(e.errnum, EPIPE);
  EXPECT_EQ(ErrorLine(e), "zeeman: write: Broken pipe\n");
  Write(out, "more");
  EXPECT_EQ(CloseText(out).errnum, EPIPE);
  EXPECT_NE(fcntl(fds[1], F_GETFD), -1);
  close(fds[1]);
}


}  // namespace
}  // namespace zeeman
