// The reader under both line rule sets, on files (across the buffer's
// blocks), standard input and memory; open, read and close errors as values;
// reads and opens interrupted by signals.
#include "files/reader.h"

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

#include "support/stdin_file.h"
#include "support/interrupter.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// A fresh scratch directory per test.
class ReaderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  std::string Path(const char* name) const { return dir_ / name; }

  std::string Make(const char* name, const std::string& bytes) const {
    const std::string path = Path(name);
    WriteFile(path, bytes);
    return path;
  }

  static std::string Slurp(const std::string& path) { return ReadFile(path).value_or(""); }

  ScratchDir dir_{"reader"};
};

using Reads = std::vector<std::pair<std::string, bool>>;

// The line and the end test after it, as values; errors fail the test.
std::string CrLine(Reader& r, TextLine& line) {
  EXPECT_TRUE(r.ReadCrLine(line));
  return std::string(line.view());
}

bool AtEnd(Reader& r) {
  const bool end = r.AtEof();
  EXPECT_FALSE(r.failed());
  return end;
}

// Reads an open reader to its end by the report's loop shape: read a line,
// then look at the end test.  Each entry is the line and the end test after
// it.
Reads ReadAll(Reader& f, bool* eof_at_start) {
  *eof_at_start = AtEnd(f);
  Reads reads;
  TextLine line;
  do {
    const std::string text = CrLine(f, line);
    reads.emplace_back(text, AtEnd(f));
  } while (!reads.back().second && reads.size() < 100000);
  // Past the end every read is empty and the end test stays true.
  EXPECT_EQ(CrLine(f, line), "");
  EXPECT_TRUE(AtEnd(f));
  EXPECT_TRUE(f.Close().ok());
  return reads;
}

Reads ReadAll(const std::string& path, bool* eof_at_start) {
  Reader f;
  EXPECT_TRUE(f.Open(path.c_str()).ok());
  return ReadAll(f, eof_at_start);
}

// The same rules on bytes in memory.
Reads ReadAllMemory(const std::string& bytes, bool* eof_at_start) {
  Reader f;
  f.OpenMemory(bytes);
  return ReadAll(f, eof_at_start);
}

TEST_F(ReaderTest, LineRules) {
  const std::string a255(255, 'a');
  struct Case {
    const char* what;
    std::string bytes;
    bool eof_at_start;
    std::vector<std::pair<std::string, bool>> reads;
  } cases[] = {
      {"empty file", "", true, {{"", true}}},
      {"no line end", "abc", false, {{"abc", true}}},
      {"final CR LF", "abc\r\n", false, {{"abc", true}}},
      {"two lines", "abc\r\ndef\r\n", false, {{"abc", false}, {"def", true}}},
      {"then an empty line", "abc\r\n\r\n", false, {{"abc", false}, {"", true}}},
      {"CR alone ends a line", "abc\rdef", false, {{"abc", false}, {"def", true}}},
      {"lone LF is ordinary", "a\nb\r\nc", false, {{"a\nb", false}, {"c", true}}},
      {"one LF skipped only", "a\r\n\nb", false, {{"a", false}, {"\nb", true}}},
      {"CR CR", "a\r\rb", false, {{"a", false}, {"", false}, {"b", true}}},
      {"CR CR LF", "a\r\r\n\r\n", false, {{"a", false}, {"", false}, {"", true}}},
      {"LF before CR", "a\n\r\nb", false, {{"a\n", false}, {"b", true}}},
      {"LF-only file", "line1\nline2\n", false, {{"line1\nline2\n", true}}},
      {"only line ends", "\r\n", false, {{"", true}}},
      {"Ctrl-Z mid-line", "ab\x1A" "cd\r\nef\r\n", false, {{"ab", true}}},
      {"Ctrl-Z at line start", "ab\r\n\x1A" "cd\r\n", false, {{"ab", true}}},
      {"Ctrl-Z after final CR LF", "ab\r\n\x1A", false, {{"ab", true}}},
      {"Ctrl-Z after CR", "ab\r\x1A\n", false, {{"ab", true}}},
      {"Ctrl-Z only", "\x1A", true, {{"", true}}},
      {"Ctrl-Z first", "\x1A" "abc\r\n", true, {{"", true}}},
      {"Ctrl-Z after empty line", "\r\n\x1A", false, {{"", true}}},
      {"other control bytes", std::string("a\0\tb\x1B\r\n\xFF", 8), false,
       {{std::string("a\0\tb\x1B", 5), false}, {"\xFF", true}}},
      {"255 characters", a255 + "\r\nx\r\n", false, {{a255, false}, {"x", true}}},
      {"256 characters", a255 + "b\r\nx\r\n", false, {{a255, false}, {"x", true}}},
      {"300 characters", a255 + std::string(45, 'b') + "\rx", false,
       {{a255, false}, {"x", true}}},
      {"300 characters to the end", a255 + std::string(45, 'b'), false,
       {{a255, true}}},
      {"Ctrl-Z in the skipped part", a255 + "bb\x1A" "cc\r\nx", false,
       {{a255, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool eof_at_start = false;
    const auto reads = ReadAll(Make("in.dat", c.bytes), &eof_at_start);
    EXPECT_EQ(eof_at_start, c.eof_at_start);
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(ReadAllMemory(c.bytes, &eof_at_start), c.reads);
    EXPECT_EQ(eof_at_start, c.eof_at_start);
  }
}

// Whether a CR ended the line: the reading loop tells a file without any CR
// by it.
TEST_F(ReaderTest, LineKnowsWhetherACrEndedIt) {
  const struct {
    const char* what;
    std::string bytes;
    bool ended_by_cr;
  } cases[] = {
      {"CR LF", "abc\r\nx", true},
      {"CR alone", "abc\rx", true},
      {"the file's end", "abc", false},
      {"LF alone", "a\nb\n", false},
      {"Ctrl-Z", "abc\x1A\r\n", false},
      {"CR after the skipped rest", std::string(300, 'a') + "\r\n", true},
  };
  for (const auto& c : cases) {
    Reader f;
    ASSERT_TRUE(f.Open(Make("cr.dat", c.bytes).c_str()).ok());
    TextLine line;
    CrLine(f, line);
    EXPECT_EQ(line.ended_by_cr, c.ended_by_cr) << c.what;
  }
}

// Lines whose ends fall around the end of the first buffer block: the CR as
// the block's last byte with its LF in the next block, the CR as the next
// block's first byte, a Ctrl-Z there.
TEST_F(ReaderTest, LineEndsAtBlockBoundary) {
  std::string filler;
  std::vector<std::pair<std::string, bool>> filler_reads;
  const std::string filler_line(98, 'f');
  while (filler.size() + 100 <= kTextBufSize - 40) {
    filler += filler_line + "\r\n";
    filler_reads.emplace_back(filler_line, false);
  }
  for (int offset = -3; offset <= 3; ++offset) {
    // The line's terminator lands at byte kTextBufSize + offset.
    const std::size_t len = kTextBufSize + offset - filler.size();
    const std::string line(len, 'x');
    for (const char* end : {"\r\n", "\r", "\x1A"}) {
      SCOPED_TRACE("offset " + std::to_string(offset) + ", end byte " +
                   std::to_string(int{end[0]}) + (end[1] ? " LF" : ""));
      auto want = filler_reads;
      const std::string bytes = filler + line + end + "\nnext\r\ntail";
      if (end[0] == '\x1A') {
        want.emplace_back(line, true);
      } else if (end[1] == '\n') {
        want.emplace_back(line, false);
        want.emplace_back("\nnext", false);  // only one LF is skipped
        want.emplace_back("tail", true);
      } else {
        want.emplace_back(line, false);
        want.emplace_back("next", false);
        want.emplace_back("tail", true);
      }
      bool eof_at_start = true;
      EXPECT_EQ(ReadAll(Make("in.dat", bytes), &eof_at_start), want);
      EXPECT_FALSE(eof_at_start);
    }
  }
}

// A long line that straddles a block boundary keeps its first 255
// characters and the next line starts right after its CR LF.
TEST_F(ReaderTest, LongLineAcrossBlockBoundary) {
  const std::string head(kTextBufSize - 100, 'h');
  std::string longline;
  for (int i = 0; i < 500; ++i) longline += static_cast<char>('a' + i % 26);
  bool eof_at_start = true;
  const auto reads = ReadAll(
      Make("in.dat", head + "\r\n" + longline + "\r\nnext\r\n"), &eof_at_start);
  const std::vector<std::pair<std::string, bool>> want = {
      {head.substr(0, kMaxLine), false},
      {longline.substr(0, kMaxLine), false},
      {"next", true}};
  EXPECT_EQ(reads, want);
}

// Many lines of every length from 0 to 299 over many blocks.
TEST_F(ReaderTest, LargeFileStreams) {
  std::mt19937 rng(7);
  std::string bytes;
  std::vector<std::pair<std::string, bool>> want;
  for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
    std::string line;
    const int len = i % 300;
    for (int k = 0; k < len; ++k) line += static_cast<char>(' ' + rng() % 95);
    bytes += line + ((i % 3) == 0 ? "\r" : "\r\n");
    want.emplace_back(line.substr(0, kMaxLine), false);
  }
  bytes += "end";
  want.emplace_back("end", true);
  bool eof_at_start = true;
  EXPECT_EQ(ReadAll(Make("big.dat", bytes), &eof_at_start), want);
}

TEST_F(ReaderTest, OpenFailuresGiveErrno) {
  Make("file.dat", "x");
  const std::string missing = Path("missing.dat");
  const struct {
    std::string name;
    int errnum;
  } cases[] = {
      {missing, ENOENT},
      {Path("nodir/x.dat"), ENOENT},
      {Path("file.dat/x"), ENOTDIR},
  };
  for (const auto& c : cases) {
    Reader f;
    const Error e = f.Open(c.name.c_str());
    EXPECT_EQ(e.errnum, c.errnum) << c.name;
    EXPECT_EQ(e.op, "open");
    EXPECT_EQ(e.file, c.name);
    EXPECT_FALSE(f.is_open());
    EXPECT_EQ(f.fd(), -1);
  }
  EXPECT_EQ(ErrorLine(Reader().Open(missing.c_str())),
            "zeeman: " + missing + ": open: No such file or directory\n");
  if (geteuid() != 0) {  // root passes permission checks
    const std::string locked = Make("locked.dat", "x");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(Reader().Open(locked.c_str()).errnum, EACCES);
  }
}

// A name that opens but cannot be read (a directory) fails at the first
// read, under either rule set and at the end test, in the words the report
// pass ends with; the Error is taken once, and the reader is then at its
// end.
TEST_F(ReaderTest, ReadErrorsAreValues) {
  const std::string name = dir_.path();
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    Reader f;
    ASSERT_TRUE(f.Open(name.c_str()).ok());
    TextLine line;
    const bool result = how == 0   ? f.ReadCrLine(line)
                        : how == 1 ? !f.AtEof()
                                   : f.ReadLfLine(line);
    EXPECT_FALSE(result);
    EXPECT_TRUE(f.failed());
    const Error e = f.TakeError();
    EXPECT_EQ(e.errnum, EISDIR);
    EXPECT_EQ(ErrorLine(e), "zeeman: " + name + ": read: Is a directory\n");
    EXPECT_EQ(line.len, 0u);
    EXPECT_FALSE(f.failed());
    EXPECT_TRUE(f.TakeError().ok());
    EXPECT_TRUE(AtEnd(f));
    EXPECT_TRUE(f.Close().ok());
  }
}

TEST_F(ReaderTest, CloseErrorIsAValue) {
  Reader f;
  ASSERT_TRUE(f.Open(Make("in.dat", "abc\r\n").c_str()).ok());
  close(f.fd());  // the descriptor goes away behind the reader's back
  const Error e = f.Close();
  EXPECT_EQ(e.errnum, EBADF);
  EXPECT_EQ(e.op, "close");
  EXPECT_FALSE(f.is_open());
  EXPECT_TRUE(f.Close().ok());  // a second close does nothing
}

// "-" is standard input, which the reader reads but does not close.
TEST_F(ReaderTest, DashIsStandardInput) {
  StdinFrom stdin_bytes("a\r\nb\n");
  Reader f;
  ASSERT_TRUE(f.Open("-").ok());
  EXPECT_EQ(f.name(), "-");
  TextLine line;
  EXPECT_TRUE(f.ReadLfLine(line));
  EXPECT_EQ(line.view(), "a");
  EXPECT_TRUE(f.Close().ok());
  EXPECT_NE(fcntl(STDIN_FILENO, F_GETFD), -1);
}

// Signals interrupt blocking reads and writes on pipes: reads are retried,
// writes continued after a short count or EINTR (support/interrupter.h).

TEST_F(ReaderTest, InterruptedReadIsRetried) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string name = "/dev/fd/" + std::to_string(fds[0]);
  Reader f;
  ASSERT_TRUE(f.Open(name.c_str()).ok());
  close(fds[0]);
  TextLine line;
  {
    Interrupter interrupter;
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      (void)!write(fds[1], "abc\r", 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      (void)!write(fds[1], "\ndef", 4);
      close(fds[1]);
    });
    EXPECT_EQ(CrLine(f, line), "abc");  // blocks in read until the writer sends
    CrLine(f, line);
    writer.join();
  }
  EXPECT_EQ(std::string(line.view()), "def");
  EXPECT_TRUE(AtEnd(f));
  EXPECT_GT(Interrupter::signals(), 10);
}

// The open of a FIFO waits for its writer; a signal there runs the
// interrupt hook (where the break key ends the program) and the open goes on.
std::atomic<int> g_hook_runs{0};
void CountHookRun() { g_hook_runs.fetch_add(1); }

TEST_F(ReaderTest, InterruptedOpenRunsTheHookAndGoesOn) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  g_hook_runs = 0;
  SetFileInterruptHook(CountHookRun);
  Reader f;
  {
    Interrupter interrupter;
    std::thread writer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(80));
      const int fd = open(fifo.c_str(), O_WRONLY);
      (void)!write(fd, "abc\r\n", 5);
      close(fd);
    });
    ASSERT_TRUE(f.Open(fifo.c_str()).ok());  // blocks until the writer
    writer.join();
  }
  SetFileInterruptHook(nullptr);
  TextLine line;
  EXPECT_EQ(CrLine(f, line), "abc");
  EXPECT_GT(g_hook_runs.load(), 0);
}

// The export's rules, from memory; the report's rules on the same bytes
// read differently (a lone LF is a character there).
std::vector<std::string> LfLines(Reader& in) {
  std::vector<std::string> out;
  TextLine line;
  while (in.ReadLfLine(line)) out.emplace_back(line.view());
  EXPECT_FALSE(in.failed());
  return out;
}

TEST(ReaderLfRules, LineRules) {
  const std::string long_line(300, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } kCases[] = {
      {"empty input", "", {}},
      {"LF", "a\nb\n", {"a", "b"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"last line without LF", "a\nb", {"a", "b"}},
      {"empty lines stay lines", "\n\r\n\n", {"", "", ""}},
      {"a lone CR ends a line", "a\rb\n", {"a", "b"}},
      {"CR line ends (an old Mac editor)", "a\rb\r\rc", {"a", "b", "", "c"}},
      {"CR LF is one line end, LF CR two", "a\r\nb\n\rc\r", {"a", "b", "", "c"}},
      {"CR before the end", "a\r", {"a"}},
      {"CR before a Ctrl-Z", "a\r\x1a" "b\r", {"a"}},
      {"Ctrl-Z ends the text", "a\nb\x1a" "c\nd\n", {"a", "b"}},
      {"Ctrl-Z at a line start", "a\n\x1a\n", {"a"}},
      {"long line keeps 255", long_line + "\nz\n", {long_line.substr(0, 255), "z"}},
      {"bytes above 0x7F", "\x8f\x80\n", {"\x8f\x80"}},
      {"blanks and tabs only read as empty", "  \t \r\n a\n\t", {"", " a", ""}},
      {"byte-order mark before line 1", "\xef\xbb\xbf" "a\n\xef\xbb\xbf" "b\n",
       {"a", "\xef\xbb\xbf" "b"}},
      {"only a byte-order mark", "\xef\xbb\xbf", {}},
      {"part of a byte-order mark stays", "\xef\xbb" "a\n", {"\xef\xbb" "a"}},
  };
  for (const auto& c : kCases) {
    Reader in;
    in.OpenMemory(c.bytes);
    EXPECT_EQ(LfLines(in), c.lines) << c.name;
    TextLine line;
    EXPECT_FALSE(in.ReadLfLine(line)) << c.name;  // the end stays
    EXPECT_FALSE(in.failed()) << c.name;
  }
}

// A reader set to keep long lines keeps them whole up to its limit, and
// says of a longer one that it was cut; the report's rules keep 255.
TEST(ReaderLfRules, LongLinesUpToTheLimit) {
  const std::string a(300, 'a'), b(1000, 'b');
  const std::string bytes = a + "\n" + b + "\r\nz\n";
  Reader in;
  in.OpenMemory(bytes);
  in.set_long_lines(600);
  TextLine line;
  ASSERT_TRUE(in.ReadLfLine(line));
  EXPECT_EQ(line.view(), a);
  EXPECT_FALSE(line.cut);
  ASSERT_TRUE(in.ReadLfLine(line));
  EXPECT_EQ(line.view(), b.substr(0, 600));
  EXPECT_TRUE(line.cut);
  ASSERT_TRUE(in.ReadLfLine(line));
  EXPECT_EQ(line.view(), "z");
  EXPECT_FALSE(line.cut);
  Reader cr;
  cr.OpenMemory(bytes);
  cr.set_long_lines(600);
  ASSERT_TRUE(cr.ReadCrLine(line));
  EXPECT_EQ(line.view(), (a + "\n" + b).substr(0, 255));
}

// Standard input from the read end of a pipe whose writer stays open, for
// one scope.
class StdinPipe {
 public:
  explicit StdinPipe(const std::string& bytes) {
    EXPECT_EQ(pipe(fds_), 0);
    EXPECT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    saved_ = dup(0);
    dup2(fds_[0], 0);
  }
  ~StdinPipe() {
    dup2(saved_, 0);
    close(saved_);
    close(fds_[0]);
    close(fds_[1]);
  }

 private:
  int fds_[2] = {-1, -1};
  int saved_ = -1;
};

// The line in which a Ctrl-Z ended the text, when text follows it: in
// memory and in a regular file, not on a pipe (reading on could wait).
TEST(ReaderLfRules, TextAfterCtrlZNamesItsLine) {
  const struct {
    const char* name;
    std::string bytes;
    long line;
  } kCases[] = {
      {"no Ctrl-Z", "a\nb\n", 0},
      {"nothing after it", "a\n\x1a", 0},
      {"line ends and padding after it", "a\n\x1a\r\n\n \t\0\x1a", 0},
      {"text after it at a line start", "a\n\n\x1a" "b\n", 3},
      {"text after it inside a line", "a\nb\x1a" "c\n", 2},
      {"text lines later", "a\x1a\n\n  x\n", 1},
  };
  ScratchDir dir("reader");
  for (const auto& c : kCases) {
    Reader mem;
    mem.OpenMemory(c.bytes);
    (void)LfLines(mem);
    EXPECT_EQ(mem.TextAfterCtrlZLine(), c.line) << c.name;
    WriteFile(dir / "in", c.bytes);
    Reader file;
    ASSERT_TRUE(file.Open((dir / "in").c_str()).ok());
    (void)LfLines(file);
    EXPECT_EQ(file.TextAfterCtrlZLine(), c.line) << c.name;
  }
  StdinPipe in_pipe("a\n\x1a" "b\n");
  Reader piped;
  ASSERT_TRUE(piped.Open("-").ok());
  EXPECT_EQ(LfLines(piped), std::vector<std::string>{"a"});
  EXPECT_EQ(piped.TextAfterCtrlZLine(), 0);
}

// The report's rules past a Ctrl-Z: only on request, and only where
// reading on cannot wait.
TEST(ReaderCrRules, PassCtrlZReadsOnInMemoryOnly) {
  Reader mem;
  mem.OpenMemory("a\r\n\x1a" "b\r\n");
  TextLine line;
  EXPECT_TRUE(mem.ReadCrLine(line));
  EXPECT_TRUE(mem.AtEof());
  EXPECT_TRUE(mem.AtCtrlZ());
  EXPECT_TRUE(mem.PassCtrlZ());
  EXPECT_FALSE(mem.AtEof());
  EXPECT_TRUE(mem.ReadCrLine(line));
  EXPECT_EQ(line.view(), "b");
  EXPECT_FALSE(mem.PassCtrlZ());  // no Ctrl-Z here
  StdinPipe in_pipe("\x1a" "b");
  Reader piped;
  ASSERT_TRUE(piped.Open("-").ok());
  EXPECT_TRUE(piped.AtCtrlZ());
  EXPECT_FALSE(piped.PassCtrlZ());
}

// Lines that straddle the 128 KiB blocks of a file, a CR LF split between two
// blocks included, read the same as from memory.
TEST(ReaderLfRules, FileBlocksJoinLines) {
  ScratchDir dir("reader");
  // Lines of 9 characters and CR LF: the first block ends with a CR.
  std::string bytes;
  std::vector<std::string> expect;
  while (bytes.size() < 3 * kTextBufSize) {
    const std::string line = std::to_string(1000000000 + expect.size()).substr(1);
    bytes += line + "\r\n";
    expect.push_back(line);
  }
  ASSERT_EQ(kTextBufSize % 11, 7u);
  bytes.insert(0, "abcdefg\n");  // now the CR of a line is byte kTextBufSize - 1
  expect.insert(expect.begin(), "abcdefg");
  ASSERT_EQ(bytes[kTextBufSize - 1], '\r');
  WriteFile(dir / "in", bytes);
  Reader in;
  ASSERT_TRUE(in.Open((dir / "in").c_str()).ok());
  EXPECT_EQ(LfLines(in), expect);
  Reader mem;
  mem.OpenMemory(bytes);
  EXPECT_EQ(LfLines(mem), expect);
}

}  // namespace
}  // namespace zeeman
