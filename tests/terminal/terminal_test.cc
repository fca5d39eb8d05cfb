// The terminal's owner: the one restore undoes the noted graphics screen,
// then the colours, then the modes, once; it runs at every end of the
// program and at a stop, after which the continue applies the modes of the
// moment again.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "os/progend.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// Undo bytes that show their order.
const ScreenChange kChange{"<image>", "<margins>", "<cursor>", "<screen>"};
const std::string kUndo = "<image><margins><cursor><screen>";
constexpr char kReset[] = "\x1b[0m";

// A file that a child writes and the test reads back.
class OutFile {
 public:
  OutFile() {
    char tmpl[] = "/tmp/zeeman-terminal-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) close(fd);
    path_ = tmpl;
  }
  ~OutFile() { std::remove(path_.c_str()); }
  // In the child: the file, opened for appending.
  int Open() const { return open(path_.c_str(), O_WRONLY | O_APPEND); }
  std::string Text() const { return ReadFile(path_).value_or("<missing>"); }

 private:
  std::string path_;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Modes that differ from those of a fresh pseudo-terminal.
termios OtherModes(const termios& modes) {
  termios t = modes;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOCTL);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

TEST(TerminalRestoreTest, TheScreenThenTheColoursOnceEachOnTheirOwnOutput) {
  OutFile screen_out, text_out;
  EXPECT_EXIT(
      {
        int screen_fd = screen_out.Open();
        int text_fd = text_out.Open();
        TerminalNoteColours(text_fd, true);
        TerminalNoteScreen(screen_fd, kChange);
        CHILD_CHECK(TerminalScreenShown() && TerminalColoursNoted());
        TerminalRestore();
        CHILD_CHECK(!TerminalScreenShown() && !TerminalColoursNoted());
        TerminalRestore();  // nothing is left to undo
        // Colours put back by the console itself are no longer the restore's.
        TerminalNoteColours(text_fd, true);
        TerminalNoteColours(text_fd, false);
        TerminalRestore();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(screen_out.Text(), kUndo);
  EXPECT_EQ(text_out.Text(), kReset);
}

// The device's own way out is the owner's: the latest undo, once; a change
// reported after a restore left the screen (a stop while the device was
// busy) leaves it left.
TEST(TerminalRestoreTest, LeavingTheScreenWritesItsLatestUndoOnce) {
  Pipe out;
  TerminalNoteScreen(out.fd(), kChange);
  TerminalChangeScreen(out.fd(), ScreenChange{"", "", "<cursor>", "<leave>"});
  TerminalLeaveScreen();
  EXPECT_EQ(out.Take(), "<cursor><leave>");
  TerminalLeaveScreen();
  TerminalRestore();
  EXPECT_EQ(out.Take(), "");
  TerminalChangeScreen(out.fd(), kChange);
  EXPECT_FALSE(TerminalScreenShown());
  TerminalRestore();
  EXPECT_EQ(out.Take(), "");
  // An undo longer than the room is cut, never overrun.
  std::string long_undo(2 * kMaxScreenUndo, 'x');
  TerminalNoteScreen(out.fd(), ScreenChange{long_undo, long_undo, "", ""});
  TerminalRestore();
  EXPECT_EQ(out.Take(), std::string(kMaxScreenUndo, 'x'));
}

// Every end puts back the screen, the colours and the modes; the words of
// EndProgramSaying come after them.
TEST(TerminalRestoreTest, EveryEndRestores) {
  struct Case {
    const char* name;
    std::function<void()> end;
    int code = 0;    // the exit code, or
    int signal = 0;  // the signal that ends it
    std::string after;
  };
  const Case cases[] = {
      {"EndProgram", [] { EndProgram(3); }, 3, 0, ""},
      {"EndProgramSaying", [] { EndProgramSaying(255, STDOUT_FILENO, "^C\r\n"); }, 255, 0,
       "^C\r\n"},
      {"SIGTERM", [] { raise(SIGTERM); }, 0, SIGTERM, ""},
      {"SIGHUP", [] { raise(SIGHUP); }, 0, SIGHUP, ""},
      {"SIGQUIT", [] { raise(SIGQUIT); }, 0, SIGQUIT, ""},
  };
  for (const Case& c : cases) {
    Pty pty;
    termios before;
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    OutFile out;
    auto body = [&] {
      dup2(pty.slave, STDIN_FILENO);
      int fd = out.Open();
      dup2(fd, STDOUT_FILENO);
      ProgramStart();
      CHILD_CHECK(TerminalSave() && TerminalFd() == STDIN_FILENO);
      TerminalApply(OtherModes(SavedModes()));
      TerminalNoteScreen(STDOUT_FILENO, kChange);
      TerminalNoteColours(STDOUT_FILENO, true);
      c.end();
      _exit(99);
    };
    if (c.signal != 0) {
      EXPECT_EXIT(body(), ::testing::KilledBySignal(c.signal), "") << c.name;
    } else {
      EXPECT_EXIT(body(), ::testing::ExitedWithCode(c.code), "") << c.name;
    }
    EXPECT_EQ(out.Text(), kUndo + kReset + c.after) << c.name;
    termios after;
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(SameModes(after, before)) << c.name;
  }
}

// The state letter of process `pid` in /proc ('T' while stopped).
char ProcessState(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

int resumed_fd = -1;
void SayResumed(void*) {
  ssize_t n = write(resumed_fd, "resumed|", 8);
  (void)n;
}
const Hook kResumed{&SayResumed};

// A stop: the restore before the process stops (the saved modes while it is
// stopped), then after SIGCONT the modes of the moment and the resumed hook;
// the next stop is handled again.
TEST(TerminalStopTest, AStopRestoresAndTheContinueAppliesTheModesAgain) {
  Pty pty;
  OutFile out;
  EXPECT_EXIT(
      {
        // A group of its own, with its parent in another group of the
        // session: not orphaned, so that the stop is not discarded.
        setpgid(0, 0);
        dup2(pty.slave, STDIN_FILENO);
        resumed_fd = out.Open();
        CHILD_CHECK(TerminalSave());
        const termios run = OtherModes(SavedModes());
        TerminalApply(run);
        TerminalHandleStop(&kResumed);
        for (int stop = 0; stop < 2; ++stop) {
          TerminalNoteScreen(resumed_fd, kChange);
          TerminalNoteColours(resumed_fd, true);
          pid_t self = getpid();
          if (fork() == 0) {
            // The helper sees the stopped process with the saved modes, then
            // continues it.
            for (int i = 0; i < 500 && ProcessState(self) != 'T'; ++i) usleep(10 * 1000);
            termios now;
            tcgetattr(STDIN_FILENO, &now);
            const char* seen = ProcessState(self) != 'T'              ? "not stopped|"
                               : SameModes(now, SavedModes()) ? "saved modes|"
                                                              : "other modes|";
            ssize_t n = write(resumed_fd, seen, std::strlen(seen));
            (void)n;
            kill(self, SIGCONT);
            _exit(0);
          }
          raise(SIGTSTP);
          termios now;
          tcgetattr(STDIN_FILENO, &now);
          CHILD_CHECK(SameModes(now, run));
          CHILD_CHECK(!TerminalScreenShown() && !TerminalColoursNoted());
        }
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  const std::string round = kUndo + kReset + "saved modes|resumed|";
  EXPECT_EQ(out.Text(), round + round);
}

}  // namespace
}  // namespace zeeman
