// Fatal messages (colours, cut to 255, attribute back before the key wait,
// a fatal PassError after it), the open messages with the system's error
// number, and the key wait that takes a cursor key and the keys typed ahead
// as one.
#include "batch/textio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "terminal/console.h"
#include "terminal/memory_console.h"
#include "os/progend.h"
#include "cli/entry.h"
#include "support/program_end.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// Each case runs in a child in a fresh directory, on a started console
// whose output is a file or a pseudo-terminal, or on a memory console where
// the code page 866 bytes are what counts.
class TextIo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  // In the child: into the directory; returns the output file, opened.
  int ChildOut() const {
    if (chdir(dir_.path().c_str()) != 0) _exit(90);
    return open(OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }

  std::string OutPath() const { return dir_ / "console.out"; }
  std::string FileOutput() const { return ReadFile(OutPath()).value_or("<missing>"); }

  ScratchDir dir_{"zeeman-textio"};
};

int NullIn() { return open("/dev/null", O_RDONLY); }

std::uint8_t attr_at_wait = 0;
void NoteAttrAtWait(void* console) { attr_at_wait = static_cast<Console*>(console)->TextAttr(); }

TEST_F(TextIo, FatalMessageShowsWhiteOnRedThenRestoresAndStops) {
  const std::string long_text(300, 'x');
  struct Case {
    bool terminal;
    std::uint8_t attr_before;
    std::string message;  // UTF-8, held in code page 866 by the program
    std::string shown;
  };
  const Case cases[] = {
      {false, kDefaultAttr, "ОШИБКА X", "ОШИБКА X\r\n"},
      {true, kDefaultAttr, "ОШИБКА X", "\x1b[0;97;41mОШИБКА X\x1b[0m\r\n"},
      {true, 0x1E, "ОШИБКА X", "\x1b[0;97;41mОШИБКА X\x1b[0m\r\n"},
      {false, kDefaultAttr, long_text, long_text.substr(0, 255) + "\r\n"},
  };
  for (const Case& c : cases) {
    Pty pty(/*raw_output=*/true);
    EXPECT_EXIT(
        {
          int out = ChildOut();
          TerminalConsole console(NullIn(), c.terminal ? pty.slave : out);
          console.Start();
          console.SetTextAttr(c.attr_before);
          console.SetKeyWaitHook(Hook{&NoteAttrAtWait, &console});
          attr_at_wait = 0xFF;
          const PassError e = FatalMessage(console, Cp866(c.message));
          CHILD_CHECK(attr_at_wait == c.attr_before);  // restored before the wait
          CHILD_CHECK(e.fatal && e.file.ok());
          EndPasses(e);  // the program's end after it
        },
        ::testing::ExitedWithCode(1), "^$");
    std::string shown = c.terminal ? ReadAvailable(pty.master) : FileOutput();
    EXPECT_EQ(shown, c.shown) << c.message.substr(0, 20);
  }
}

TEST_F(TextIo, OpenFailureShowsTheSystemErrorNumber) {
  ASSERT_EQ(mkdir((dir_ / "KAP.DAT").c_str(), 0755), 0);
  struct Case {
    bool reading;
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {true, "KAPTST.DAT", "ОШИБКА 2 ПРИ ОТКРЫТИИ ФАЙЛА KAPTST.DAT"},
      {false, "KAP.DAT", "ОШИБКА 21 ПРИ СОЗДАНИИ ФАЙЛА KAP.DAT"},
      {false, "no/such/KAP.DAT", "ОШИБКА 2 ПРИ СОЗДАНИИ ФАЙЛА no/such/KAP.DAT"},
  };
  for (const Case& c : cases) {
    ProgramEnd end;
    EXPECT_EXIT(
        {
          ChildOut();
          MemoryConsole console;
          end.CaptureUntilEnd(console);
          Reader in;
          Writer out;
          const PassError e = c.reading ? OpenTextFile(console, in, c.name)
                                        : OpenTextFile(console, out, c.name);
          CHILD_CHECK(e.fatal && e.file.ok());
          EndPasses(e);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(end.Read(), Cp866(c.shown) + "\r\n|") << c.name;
  }
}

TEST_F(TextIo, OpenSuccessReturns) {
  EXPECT_EXIT(
      {
        ChildOut();
        MemoryConsole console;
        Writer out;
        CHILD_CHECK(OpenTextFile(console, out, "NEW.DAT").ok());
        Write(out, "x");
        CHILD_CHECK(CloseText(out).ok());
        Reader in;
        CHILD_CHECK(OpenTextFile(console, in, "NEW.DAT").ok());
        CHILD_CHECK(in.Close().ok());
        CHILD_CHECK(console.out.empty());
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(TextIo, WaitKeyTakesACursorKeyOrTypedAheadKeysAsOne) {
  for (const char* keys : {"\x1b[A", "x", "abc"}) {
    Pty pty(/*raw_output=*/true);
    EXPECT_EXIT(
        {
          dup2(pty.slave, STDIN_FILENO);  // the terminal the console starts on
          TerminalConsole console(STDIN_FILENO, ChildOut());
          console.Start();
          pty.TypeLater(keys, 100);
          WaitKey(console);
          CHILD_CHECK(!console.KeyPressed());
          pty.TypeLater("q", 50);  // the next wait gets the next key
          char k;
          CHILD_CHECK(console.ReadKey(k) && k == 'q');
          _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(TextIo, WaitKeyReturnsAtTheEndOfInput) {
  EXPECT_EXIT(
      {
        TerminalConsole console(NullIn(), ChildOut());
        console.Start();
        WaitKey(console);
        WaitKey(console);
        EndProgram(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileOutput(), "");
}

}  // namespace
}  // namespace zeeman
