// The console: SGR colours, charset conversion of code page 866 text, the
// line end, no escape sequences off a terminal, and the keyboard on a
// pseudo-terminal (one key per cursor key, no echo, modes only changed for the
// read, end of input, the break key); the memory console's bytes and bursts.
#include "terminal/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/memory_console.h"
#include "os/progend.h"
#include "terminal/terminal.h"
#include "support/program_end.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// A fresh file for a console's output, removed when the object goes.
class OutFile {
 public:
  OutFile() {
    char tmpl[] = "/tmp/zeeman-console-XXXXXX";
    fd_ = mkstemp(tmpl);
    path_ = tmpl;
  }
  ~OutFile() {
    close(fd_);
    unlink(path_.c_str());
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  int fd() const { return fd_; }
  std::string Text() const { return ReadFile(path_).value_or("<missing>"); }

 private:
  std::string path_;
  int fd_ = -1;
};

// What `write` puts out through a fresh console whose output is a file.
template <typename F>
std::string WrittenToFile(F write) {
  OutFile out;
  TerminalConsole console(-1, out.fd());
  write(console);
  return out.Text();
}

// The same with a pseudo-terminal as the output.
template <typename F>
std::string WrittenToTerminal(F write) {
  Pty pty(/*raw_output=*/true);
  TerminalConsole console(-1, pty.slave);
  write(console);
  return ReadAvailable(pty.master);
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Sends `sig` to this process after `ms` milliseconds from a helper process,
// so that it arrives while the caller is blocked in a read.
void SignalLater(int sig, int ms) {
  pid_t target = getpid();
  if (fork() == 0) {
    usleep(ms * 1000);
    kill(target, sig);
    _exit(0);
  }
}

TEST(ConsoleSgr, AttributesMapToEcma48Colours) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {kDefaultAttr, "\x1b[0m"},          // the terminal's own colours
      {kFatalAttr, "\x1b[0;97;41m"},      // bright white on red
      {0x01, "\x1b[0;34;40m"},            // blue: PC 1 is ANSI 4
      {0x04, "\x1b[0;31;40m"},            // red: PC 4 is ANSI 1
      {0x06, "\x1b[0;33;40m"},            // brown
      {0x03, "\x1b[0;36;40m"},            // cyan: PC 3 is ANSI 6
      {0x08, "\x1b[0;90;40m"},            // dark grey: bright black
      {0x0E, "\x1b[0;93;40m"},            // yellow: bright brown
      {0x1E, "\x1b[0;93;44m"},            // yellow on blue
      {0x70, "\x1b[0;30;47m"},            // black on light grey
      {0x0F, "\x1b[0;97;40m"},            // white on black is not the default
      {0xCE, "\x1b[0;93;41;5m"},          // blink bit
      {0xF7, "\x1b[0;37;47;5m"},          // background has three bits only
  };
  for (const Case& c : cases) EXPECT_EQ(SgrFor(c.attr), c.sgr) << int(c.attr);
}

TEST(ConsoleCharset, ConvertsCodePage866ToTheLocaleCharset) {
  struct Case {
    const char* codeset;    // nullptr: the console's own start value
    const char* text_utf8;  // the program's text, held in code page 866
    std::string expected;   // bytes on the output
  };
  const Case cases[] = {
      {nullptr, "ОШИБКА 2 ═", "ОШИБКА 2 ═"},  // UTF-8 until told otherwise
      {"UTF-8", "ОШИБКА 2 ═", "ОШИБКА 2 ═"},
      // A plain ASCII locale gets ASCII by the fixed table, whatever the name.
      {"ANSI_X3.4-1968", "ОШИБКА Ж═─x", "OSHIBKA ZH=-x"},
      {"ASCII", "ФАЙЛА", "FAJLA"},
      {"US-ASCII", "Щ", "SHCH"},
      {"", "Ы", "Y"},
      {"KOI8-R", "Ж═x", "\xf6\xa0x"},
  };
  for (const Case& c : cases) {
    std::string out = WrittenToFile([&](TerminalConsole& console) {
      if (c.codeset != nullptr) {
        ASSERT_TRUE(console.SetCharset(c.codeset)) << c.codeset;
      }
      console.Write(Cp866(c.text_utf8));
    });
    EXPECT_EQ(out, c.expected) << (c.codeset != nullptr ? c.codeset : "start");
  }
  // What the charset lacks is transliterated (how depends on the locale's
  // tables) or shown as '?'; never the raw bytes of code page 866.  A charset
  // iconv does not know leaves the previous one in force.
  std::string out = WrittenToFile([&](TerminalConsole& console) {
    ASSERT_TRUE(console.SetCharset("ISO-8859-1"));
    console.Write(Cp866("Ж═x"));
    EXPECT_FALSE(console.SetCharset("NO-SUCH-CHARSET"));
    console.Write("|");
    console.Write(Cp866("═"));
  });
  EXPECT_TRUE(out == "ZH?x|?" || out == "??x|?") << out;
  // From ASCII back to a charset of iconv, and a long text in ASCII (four
  // bytes for one character at most).
  out = WrittenToFile([&](TerminalConsole& console) {
    ASSERT_TRUE(console.SetCharset("ASCII"));
    EXPECT_TRUE(console.AsciiOnly());
    console.Write(std::string(300, 'x'));
    console.Write(Cp866("Щ"));
    ASSERT_TRUE(console.SetCharset("UTF-8"));
    EXPECT_FALSE(console.AsciiOnly());
    console.Write(Cp866("Щ"));
  });
  EXPECT_EQ(out, std::string(300, 'x') + "SHCH" + "Щ");
}

TEST(ConsoleOutput, NoEscapeSequencesOffATerminal) {
  std::string out = WrittenToFile([](TerminalConsole& console) {
    EXPECT_FALSE(console.IsTerminal());
    console.SetTextAttr(kFatalAttr);
    console.Write(Cp866("AB"));
    console.WriteLine(Cp866("Ж"));
    console.SetTextAttr(kDefaultAttr);
    console.WriteLine("");
  });
  EXPECT_EQ(out, "ABЖ\r\n\r\n");
}

TEST(ConsoleOutput, ColoursOnATerminalAndTheLineEndInDefaultColours) {
  std::string out = WrittenToTerminal([](TerminalConsole& console) {
    EXPECT_TRUE(console.IsTerminal());
    console.SetTextAttr(kFatalAttr);
    console.Write("AB");
    console.WriteLine("C");
    console.Write("D");
    console.SetTextAttr(kDefaultAttr);
    console.Write("E");
    console.WriteRaw("\x1b[H");
  });
  EXPECT_EQ(out,
            "\x1b[0;97;41mABC\x1b[0m\r\n"
            "\x1b[0;97;41mD\x1b[0mE\x1b[H");
}

// A stop puts the terminal's colours back on the console's own output and
// clears their mark (TerminalRestore): text in the same attribute after it
// selects it again.
TEST(ConsoleOutput, ColoursAreSelectedAgainAfterARestore) {
  std::string out = WrittenToTerminal([](TerminalConsole& console) {
    console.SetTextAttr(kFatalAttr);
    console.Write("A");
    TerminalRestore();  // as the stop handler does
    EXPECT_FALSE(TerminalColoursNoted());
    console.Write("B");
    console.SetTextAttr(kDefaultAttr);
    console.Write("C");
  });
  EXPECT_EQ(out, "\x1b[0;97;41mA\x1b[0m\x1b[0;97;41mB\x1b[0mC");
}

TEST(ConsoleOutput, ClosedPipeDropsOutputAndGoesOn) {
  EXPECT_EXIT(
      {
        ProgramStart();  // SIGPIPE ignored
        int p[2];
        CHILD_CHECK(pipe(p) == 0);
        close(p[0]);
        TerminalConsole console(-1, p[1]);
        for (int i = 0; i < 1000; ++i) console.WriteLine("line");
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The memory console keeps the program's own bytes: code page 866 text, raw
// bytes and CR LF as given, never an escape sequence; keys come in bursts.
TEST(MemoryConsoleTest, KeepsTheBytesAndHandsOutTheBursts) {
  MemoryConsole console;
  console.SetTextAttr(kFatalAttr);
  console.Write(Cp866("Ж"));
  console.WriteLine(Cp866("ОШИБКА"));
  console.WriteRaw("\x1b[H");
  console.SetTextAttr(kDefaultAttr);
  console.WriteLine("x");
  EXPECT_EQ(console.out, Cp866("ЖОШИБКА") + "\r\n\x1b[Hx\r\n");
  EXPECT_EQ(console.attrs, (std::vector<std::uint8_t>{kFatalAttr, kDefaultAttr}));
  EXPECT_EQ(console.Lines(), (std::vector<std::string>{Cp866("ЖОШИБКА"), "\x1b[Hx"}));

  console.keys = {"\x1b[A", "abcdef", "q", ""};
  char k = 0;
  ASSERT_TRUE(console.ReadKey(k));
  EXPECT_EQ(k, '\x1b');
  EXPECT_TRUE(console.KeyPressed());  // the rest of the cursor key
  ASSERT_TRUE(console.ReadKey(k));
  ASSERT_TRUE(console.ReadKey(k));
  EXPECT_EQ(k, 'A');
  EXPECT_FALSE(console.KeyPressed());
  char buf[4];
  EXPECT_EQ(console.ReadLine(buf, sizeof buf), 3u);  // a whole burst, cut
  EXPECT_STREQ(buf, "abc");
  ASSERT_TRUE(console.ReadKey(k));
  EXPECT_EQ(k, 'q');
  EXPECT_FALSE(console.ReadKey(k));  // an empty burst is the end of input
  EXPECT_FALSE(console.ReadKey(k));
}

TEST(MemoryConsoleTest, BreakAndEndOfInputAtALineEndTheProgramWith255) {
  ProgramEnd end;
  EXPECT_EXIT(
      {
        MemoryConsole console;
        end.CaptureUntilEnd(console);
        console.Write("x");
        console.break_pending = true;
        char k;
        console.ReadKey(k);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(end.Read(), "x^C\r\n|");
  EXPECT_EXIT(
      {
        MemoryConsole console;
        end.CaptureUntilEnd(console);
        char buf[8];
        console.ReadLine(buf, sizeof buf);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(end.Read(), "\r\n|");
}

// The keyboard tests run in a child with a started console.  Its keys come
// from a pseudo-terminal on standard input (the terminal whose modes the
// start saves and the reads change), or from a file or pipe given directly;
// its output goes to a file.
class ConsoleKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zeeman-keys-XXXXXX";
    int fd = mkstemp(tmpl);
    close(fd);
    out_path_ = tmpl;
  }
  void TearDown() override { unlink(out_path_.c_str()); }

  // In the child: the output file, opened.
  int OutFd() const { return open(out_path_.c_str(), O_WRONLY | O_TRUNC); }
  // In the child: the pty on standard input; returns OutFd().
  int TerminalIn(const Pty& pty) const {
    dup2(pty.slave, STDIN_FILENO);
    return OutFd();
  }
  std::string Output() const { return ReadFile(out_path_).value_or("<missing>"); }

  std::string out_path_;
};

TEST_F(ConsoleKeys, CursorKeyArrivesTogetherWithoutEchoAndModesComeBack) {
  Pty pty;
  termios before;
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  EXPECT_EXIT(
      {
        TerminalConsole console(STDIN_FILENO, TerminalIn(pty));
        console.Start();
        termios run;
        tcgetattr(STDIN_FILENO, &run);
        CHILD_CHECK((run.c_lflag & ECHOCTL) == 0);  // no ^C echo of its own
        CHILD_CHECK((run.c_lflag & (ICANON | ECHO)) == (before.c_lflag & (ICANON | ECHO)));
        pty.TypeLater("\x1b[A", 100);
        char k = 0;
        CHILD_CHECK(console.ReadKey(k) && k == '\x1b');
        CHILD_CHECK(ReadAvailable(pty.master).empty());  // nothing echoed
        termios after_read;
        tcgetattr(STDIN_FILENO, &after_read);
        CHILD_CHECK(SameModes(after_read, run));  // non-canonical only for the read
        CHILD_CHECK(console.KeyPressed());
        CHILD_CHECK(console.ReadKey(k) && k == '[');
        CHILD_CHECK(console.ReadKey(k) && k == 'A');
        CHILD_CHECK(!console.KeyPressed());
        pty.Type("q");  // typed while no read runs
        CHILD_CHECK(console.KeyPressed());
        CHILD_CHECK(console.ReadKey(k) && k == 'q');
        CHILD_CHECK(!console.KeyPressed());
        TerminalRestore();
        termios restored;
        tcgetattr(STDIN_FILENO, &restored);
        CHILD_CHECK(SameModes(restored, before));
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleKeys, KeyWaitHookRunsBeforeEveryWait) {
  Pty pty;
  EXPECT_EXIT(
      {
        TerminalConsole console(STDIN_FILENO, TerminalIn(pty));
        console.Start();
        static int calls = 0;
        console.SetKeyWaitHook(Hook{[](void*) { ++calls; }});
        pty.Type("ab");
        char k;
        CHILD_CHECK(console.ReadKey(k) && calls == 1);
        CHILD_CHECK(console.ReadKey(k) && calls == 2);
        pty.Type("line\n");
        char buf[16];
        console.ReadLine(buf, sizeof buf);
        CHILD_CHECK(calls == 3);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleKeys, InputThatIsNotATerminal) {
  // End of input: the key wait returns at once, every time.  (EndProgram
  // gives back a terminal the start may have found on standard output.)
  EXPECT_EXIT(
      {
        TerminalConsole console(open("/dev/null", O_RDONLY), OutFd());
        console.Start();
        auto start = std::chrono::steady_clock::now();
        char k;
        CHILD_CHECK(!console.ReadKey(k));
        CHILD_CHECK(!console.KeyPressed());
        CHILD_CHECK(!console.ReadKey(k));
        CHILD_CHECK(std::chrono::steady_clock::now() - start < std::chrono::seconds(1));
        EndProgram(0);
      },
      ::testing::ExitedWithCode(0), "");
  // A pipe: one byte per key, nothing counts as typed ahead.
  EXPECT_EXIT(
      {
        int p[2];
        CHILD_CHECK(pipe(p) == 0);
        CHILD_CHECK(write(p[1], "ab", 2) == 2);
        close(p[1]);
        TerminalConsole console(p[0], OutFd());
        console.Start();
        char k;
        CHILD_CHECK(console.ReadKey(k) && k == 'a');
        CHILD_CHECK(!console.KeyPressed());
        CHILD_CHECK(console.ReadKey(k) && k == 'b');
        CHILD_CHECK(!console.ReadKey(k));
        EndProgram(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Output(), "");
}

TEST_F(ConsoleKeys, LinesAreEchoedAndCut) {
  Pty pty;
  EXPECT_EXIT(
      {
        TerminalConsole console(STDIN_FILENO, TerminalIn(pty));
        console.Start();
        char buf[4];
        pty.Type("abcdefgh\nxy\n");
        CHILD_CHECK(console.ReadLine(buf, sizeof buf) == 3 && std::string(buf) == "abc");
        CHILD_CHECK(console.ReadLine(buf, sizeof buf) == 2 && std::string(buf) == "xy");
        CHILD_CHECK(ReadAvailable(pty.master).find("abcdefgh") != std::string::npos);  // echoed
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // From a pipe: CR LF ends a line too, the last line needs no line end, and
  // the end of input before a line ends the program after a line end.
  EXPECT_EXIT(
      {
        int p[2];
        CHILD_CHECK(pipe(p) == 0);
        CHILD_CHECK(write(p[1], "one\r\ntwo", 8) == 8);
        close(p[1]);
        TerminalConsole console(p[0], OutFd());
        console.Start();
        char buf[16];
        CHILD_CHECK(console.ReadLine(buf, sizeof buf) == 3 && std::string(buf) == "one");
        CHILD_CHECK(console.ReadLine(buf, sizeof buf) == 3 && std::string(buf) == "two");
        console.ReadLine(buf, sizeof buf);
        _exit(0);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(Output(), "\r\n");
}

// The termination hook of the break test writes to the console's output.
int hook_fd = -1;
void HookSaysHook(void*) {
  ssize_t n = write(hook_fd, "hook|", 5);
  (void)n;
}
const Hook kHookSaysHook{&HookSaysHook};

TEST_F(ConsoleKeys, BreakKeyWritesCaretCOnceAfterTheHooksAndExits255) {
  enum class When { kBeforeCheck, kDuringKeyWait, kDuringLineRead };
  for (When when : {When::kBeforeCheck, When::kDuringKeyWait, When::kDuringLineRead}) {
    Pty pty;
    termios before;
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    EXPECT_EXIT(
        {
          hook_fd = TerminalIn(pty);
          TerminalConsole console(STDIN_FILENO, hook_fd);
          console.Start();
          SetExitProc(&kHookSaysHook);
          char buf[16];
          switch (when) {
            case When::kBeforeCheck:
              raise(SIGINT);  // noticed between two lines of a pass
              console.Write("not yet|");
              console.CheckBreak();
              break;
            case When::kDuringKeyWait:
              SignalLater(SIGINT, 100);
              console.ReadKey(buf[0]);
              break;
            case When::kDuringLineRead:
              SignalLater(SIGINT, 100);
              console.ReadLine(buf, sizeof buf);
              break;
          }
          _exit(0);
        },
        ::testing::ExitedWithCode(255), "");
    std::string expected = when == When::kBeforeCheck ? "not yet|hook|^C\r\n" : "hook|^C\r\n";
    EXPECT_EQ(Output(), expected) << int(when);
    termios after;
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(SameModes(after, before)) << int(when);
  }
}

TEST_F(ConsoleKeys, EndSignalDuringKeyWaitRestoresTheModes) {
  for (int sig : {SIGTERM, SIGHUP}) {
    Pty pty;
    termios before;
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    EXPECT_EXIT(
        {
          TerminalConsole console(STDIN_FILENO, TerminalIn(pty));
          console.Start();
          SignalLater(sig, 100);
          char k;
          console.ReadKey(k);
          _exit(0);
        },
        ::testing::KilledBySignal(sig), "");
    termios after;
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(SameModes(after, before)) << sig;
  }
}

}  // namespace
}  // namespace zeeman
