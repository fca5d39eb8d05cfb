// The console: SGR colours, charset conversion of code page 866 text, the
// line end, no escape sequences off a terminal, and the keyboard on a
// pseudo-terminal (one key per cursor key, no echo, modes only changed for the
// read, end of input, the break key).
#include "platform/console.h"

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

#include "platform/progend.h"
#include "platform/terminal.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// Points standard output at a fresh file for the life of the object.
class StdoutToFile {
 public:
  StdoutToFile() {
    char tmpl[] = "/tmp/zeeman-console-XXXXXX";
    int fd = mkstemp(tmpl);
    path_ = tmpl;
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    unlink(path_.c_str());
  }
  std::string Text() const { return ReadFile(path_).value_or("<missing>"); }

 private:
  std::string path_;
  int saved_ = -1;
};

// What `write` puts on standard output when that is a file (so the test's
// own reports are not redirected with it).
template <typename F>
std::string WrittenToFile(F write) {
  StdoutToFile out;
  write();
  return out.Text();
}

// Points standard output at a pseudo-terminal for the life of the object.
class StdoutToPty {
 public:
  StdoutToPty() : pty_(true) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(pty_.slave, STDOUT_FILENO);
  }
  ~StdoutToPty() {
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  std::string Text() const { return ReadAvailable(pty_.master); }

 private:
  Pty pty_;
  int saved_ = -1;
};

template <typename F>
std::string WrittenToTerminal(F write) {
  StdoutToPty out;
  write();
  return out.Text();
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
    const char* codeset;
    const char* text_utf8;  // the program's text, held in code page 866
    std::string expected;   // bytes on standard output
  };
  const Case cases[] = {
      {"UTF-8", "ОШИБКА 2 ═", "ОШИБКА 2 ═"},
      {"ANSI_X3.4-1968", "Ж═x", "Ж═x"},  // a plain ASCII locale gets UTF-8
      {"KOI8-R", "Ж═x", "\xf6\xa0x"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetConsoleCharset(c.codeset)) << c.codeset;
    EXPECT_EQ(WrittenToFile([&] { ConsoleWrite(Cp866(c.text_utf8)); }), c.expected)
        << c.codeset;
  }
  // What the charset lacks is transliterated (how depends on the locale's
  // tables) or shown as '?'; never the raw bytes of code page 866.
  ASSERT_TRUE(SetConsoleCharset("ISO-8859-1"));
  std::string latin = WrittenToFile([] { ConsoleWrite(Cp866("Ж═x")); });
  EXPECT_TRUE(latin == "ZH?x" || latin == "??x") << latin;
  // A charset iconv does not know leaves the previous one in force.
  EXPECT_FALSE(SetConsoleCharset("NO-SUCH-CHARSET"));
  EXPECT_EQ(WrittenToFile([] { ConsoleWrite(Cp866("═")); }), "?");
  ASSERT_TRUE(SetConsoleCharset("UTF-8"));
}

TEST(ConsoleOutput, NoEscapeSequencesOffATerminal) {
  ASSERT_TRUE(SetConsoleCharset("UTF-8"));
  std::string out = WrittenToFile([] {
    SetTextAttr(kFatalAttr);
    ConsoleWrite(Cp866("AB"));
    ConsoleWriteLine(Cp866("Ж"));
    SetTextAttr(kDefaultAttr);
    ConsoleWriteLine("");
  });
  EXPECT_EQ(out, "ABЖ\r\n\r\n");
}

TEST(ConsoleOutput, ColoursOnATerminalAndTheLineEndInDefaultColours) {
  ASSERT_TRUE(SetConsoleCharset("UTF-8"));
  std::string out = WrittenToTerminal([] {
    SetTextAttr(kFatalAttr);
    ConsoleWrite("AB");
    ConsoleWriteLine("C");
    ConsoleWrite("D");
    SetTextAttr(kDefaultAttr);
    ConsoleWrite("E");
    ConsoleWriteRaw("\x1b[H");
  });
  EXPECT_EQ(out,
            "\x1b[0;97;41mABC\x1b[0m\r\n"
            "\x1b[0;97;41mD\x1b[0mE\x1b[H");
}

TEST(ConsoleOutput, CaptureTakesTheCodePage866Bytes) {
  std::string sink;
  std::string out = WrittenToTerminal([&] {
    SetConsoleCapture(&sink);
    SetTextAttr(kFatalAttr);
    ConsoleWriteLine(Cp866("ОШИБКА"));
    ConsoleWriteRaw("\x1b[H");
    SetTextAttr(kDefaultAttr);
    SetConsoleCapture(nullptr);
  });
  EXPECT_EQ(sink, Cp866("ОШИБКА") + "\r\n\x1b[H");
  EXPECT_EQ(out, "");
}

TEST(ConsoleOutput, ClosedPipeDropsOutputAndGoesOn) {
  EXPECT_EXIT(
      {
        ProgramStart();  // SIGPIPE ignored
        int p[2];
        CHILD_CHECK(pipe(p) == 0);
        close(p[0]);
        dup2(p[1], STDOUT_FILENO);
        for (int i = 0; i < 1000; ++i) ConsoleWriteLine("line");
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The keyboard tests run in a child with a pseudo-terminal on standard input
// and standard output sent to a file.
class ConsoleKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zeeman-keys-XXXXXX";
    int fd = mkstemp(tmpl);
    close(fd);
    out_path_ = tmpl;
  }
  void TearDown() override { unlink(out_path_.c_str()); }

  // In the child: the pty on standard input, the file on standard output,
  // then ConsoleInit.
  void ChildInit(const Pty& pty) const {
    dup2(pty.slave, STDIN_FILENO);
    int fd = open(out_path_.c_str(), O_WRONLY | O_TRUNC);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    ConsoleInit();
  }

  std::string out_path_;
};

TEST_F(ConsoleKeys, CursorKeyArrivesTogetherWithoutEchoAndModesComeBack) {
  Pty pty;
  termios before;
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  EXPECT_EXIT(
      {
        ChildInit(pty);
        termios run;
        tcgetattr(STDIN_FILENO, &run);
        CHILD_CHECK((run.c_lflag & ECHOCTL) == 0);  // no ^C echo of its own
        CHILD_CHECK((run.c_lflag & (ICANON | ECHO)) == (before.c_lflag & (ICANON | ECHO)));
        pty.TypeLater("\x1b[A", 100);
        char k = 0;
        CHILD_CHECK(ReadKey(k) && k == '\x1b');
        CHILD_CHECK(ReadAvailable(pty.master).empty());  // nothing echoed
        termios after_read;
        tcgetattr(STDIN_FILENO, &after_read);
        CHILD_CHECK(SameModes(after_read, run));  // non-canonical only for the read
        CHILD_CHECK(KeyPressed());
        CHILD_CHECK(ReadKey(k) && k == '[');
        CHILD_CHECK(ReadKey(k) && k == 'A');
        CHILD_CHECK(!KeyPressed());
        pty.Type("q");  // typed while no read runs
        CHILD_CHECK(KeyPressed());
        CHILD_CHECK(ReadKey(k) && k == 'q');
        CHILD_CHECK(!KeyPressed());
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
        ChildInit(pty);
        static int calls = 0;
        SetKeyWaitHook([] { ++calls; });
        pty.Type("ab");
        char k;
        CHILD_CHECK(ReadKey(k) && calls == 1);
        CHILD_CHECK(ReadKey(k) && calls == 2);
        pty.Type("line\n");
        char buf[16];
        ReadConsoleLine(buf, sizeof buf);
        CHILD_CHECK(calls == 3);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleKeys, InputThatIsNotATerminal) {
  // End of input: the key wait returns at once, every time.
  EXPECT_EXIT(
      {
        int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, STDIN_FILENO);
        ConsoleInit();
        auto start = std::chrono::steady_clock::now();
        char k;
        CHILD_CHECK(!ReadKey(k));
        CHILD_CHECK(!KeyPressed());
        CHILD_CHECK(!ReadKey(k));
        CHILD_CHECK(std::chrono::steady_clock::now() - start < std::chrono::seconds(1));
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // A pipe: one byte per key, nothing counts as typed ahead.
  EXPECT_EXIT(
      {
        int p[2];
        CHILD_CHECK(pipe(p) == 0);
        CHILD_CHECK(write(p[1], "ab", 2) == 2);
        close(p[1]);
        dup2(p[0], STDIN_FILENO);
        ConsoleInit();
        char k;
        CHILD_CHECK(ReadKey(k) && k == 'a');
        CHILD_CHECK(!KeyPressed());
        CHILD_CHECK(ReadKey(k) && k == 'b');
        CHILD_CHECK(!ReadKey(k));
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleKeys, LinesAreEchoedAndCut) {
  Pty pty;
  EXPECT_EXIT(
      {
        ChildInit(pty);
        char buf[4];
        pty.Type("abcdefgh\nxy\n");
        CHILD_CHECK(ReadConsoleLine(buf, sizeof buf) == 3 && std::string(buf) == "abc");
        CHILD_CHECK(ReadConsoleLine(buf, sizeof buf) == 2 && std::string(buf) == "xy");
        CHILD_CHECK(ReadAvailable(pty.master).find("abcdefgh") != std::string::npos);  // echoed
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        int p[2];
        CHILD_CHECK(pipe(p) == 0);
        CHILD_CHECK(write(p[1], "one\r\ntwo", 8) == 8);
        close(p[1]);
        dup2(p[0], STDIN_FILENO);
        ConsoleInit();
        char buf[16];
        CHILD_CHECK(ReadConsoleLine(buf, sizeof buf) == 3 && std::string(buf) == "one");
        CHILD_CHECK(ReadConsoleLine(buf, sizeof buf) == 3 && std::string(buf) == "two");
        ReadConsoleLine(buf, sizeof buf);  // end of input ends the program
        _exit(0);
      },
      ::testing::ExitedWithCode(255), "");
}

void HookSaysHook() {
  ssize_t n = write(STDOUT_FILENO, "hook|", 5);
  (void)n;
}

TEST_F(ConsoleKeys, BreakKeyWritesCaretCOnceAfterTheHooksAndExits255) {
  enum class When { kBeforeCheck, kDuringKeyWait, kDuringLineRead };
  for (When when : {When::kBeforeCheck, When::kDuringKeyWait, When::kDuringLineRead}) {
    Pty pty;
    termios before;
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    EXPECT_EXIT(
        {
          ChildInit(pty);
          SetExitProc(HookSaysHook);
          char buf[16];
          switch (when) {
            case When::kBeforeCheck:
              raise(SIGINT);  // noticed between two lines of a pass
              ConsoleWrite("not yet|");
              CheckBreak();
              break;
            case When::kDuringKeyWait:
              SignalLater(SIGINT, 100);
              ReadKey(buf[0]);
              break;
            case When::kDuringLineRead:
              SignalLater(SIGINT, 100);
              ReadConsoleLine(buf, sizeof buf);
              break;
          }
          _exit(0);
        },
        ::testing::ExitedWithCode(255), "");
    std::string expected = when == When::kBeforeCheck ? "not yet|hook|^C\r\n" : "hook|^C\r\n";
    EXPECT_EQ(ReadFile(out_path_).value_or("<missing>"), expected) << int(when);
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
          ChildInit(pty);
          SignalLater(sig, 100);
          char k;
          ReadKey(k);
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
