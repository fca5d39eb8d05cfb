// Fatal messages (colours, cut to 255, attribute back before the key wait,
// exit code 1), the open messages with the system's error number, and the
// key wait that takes a cursor key and the keys typed ahead as one.
#include "run/textio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/progend.h"
#include "support/testing.h"

namespace zeeman {
namespace {

// Each case runs in a child in a fresh directory, with standard input at its
// end and standard output a file or a pseudo-terminal.
class TextIo : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  std::string OutPath() const { return dir_ / "console.out"; }

  // In the child: working directory, standard input (at its end unless
  // `keys` is given) and output.
  void ChildInit(const Pty* terminal, const Pty* keys = nullptr) const {
    if (chdir(dir_.path().c_str()) != 0) _exit(90);
    int in = keys != nullptr ? keys->slave : open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    if (terminal != nullptr) {
      dup2(terminal->slave, STDOUT_FILENO);
    } else {
      int out = open(OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, STDOUT_FILENO);
    }
    ConsoleInit();
  }

  std::string FileOutput() const { return ReadFile(OutPath()).value_or("<missing>"); }

  ScratchDir dir_{"zeeman-textio"};
};

std::uint8_t attr_at_wait = 0;
void NoteAttrAtWait() { attr_at_wait = TextAttr(); }

TEST_F(TextIo, FatalMessageShowsWhiteOnRedThenRestoresAndExits1) {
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
          ChildInit(c.terminal ? &pty : nullptr);
          SetTextAttr(c.attr_before);
          SetKeyWaitHook(NoteAttrAtWait);
          static std::uint8_t before;
          before = c.attr_before;
          // Report the attribute the key wait saw from the termination hook.
          SetExitProc([] {
            if (attr_at_wait != before) {
              ssize_t n = write(STDERR_FILENO, "attribute not restored", 22);
              (void)n;
            }
          });
          FatalMessage(Cp866(c.message));
        },
        ::testing::ExitedWithCode(1), "^$");
    std::string shown = c.terminal ? ReadAvailable(pty.master) : FileOutput();
    EXPECT_EQ(shown, c.shown) << c.message.substr(0, 20);
  }
}

TEST_F(TextIo, OpenFailureShowsTheSystemErrorNumber) {
  ASSERT_EQ(mkdir((dir_ / "KAP.DAT").c_str(), 0755), 0);
  struct Case {
    int mode;
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {kOpenRead, "KAPTST.DAT", "ОШИБКА 2 ПРИ ОТКРЫТИИ ФАЙЛА KAPTST.DAT\r\n"},
      {kOpenWrite, "KAP.DAT", "ОШИБКА 21 ПРИ СОЗДАНИИ ФАЙЛА KAP.DAT\r\n"},
      {kOpenWrite, "no/such/KAP.DAT", "ОШИБКА 2 ПРИ СОЗДАНИИ ФАЙЛА no/such/KAP.DAT\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          ChildInit(nullptr);
          TextFile f;
          OpenTextFile(f, c.mode, c.name);
          _exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(FileOutput(), c.shown) << c.name;
  }
}

TEST_F(TextIo, OpenSuccessReturns) {
  EXPECT_EXIT(
      {
        ChildInit(nullptr);
        TextFile out;
        OpenTextFile(out, kOpenWrite, "NEW.DAT");
        Write(out, "x");
        CloseText(out);
        TextFile in;
        OpenTextFile(in, kOpenRead, "NEW.DAT");
        CloseText(in);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileOutput(), "");
}

TEST_F(TextIo, WaitKeyTakesACursorKeyOrTypedAheadKeysAsOne) {
  for (const char* keys : {"\x1b[A", "x", "abc"}) {
    Pty pty(/*raw_output=*/true);
    EXPECT_EXIT(
        {
          ChildInit(nullptr, &pty);
          pty.TypeLater(keys, 100);
          WaitKey();
          CHILD_CHECK(!KeyPressed());
          pty.TypeLater("q", 50);  // the next wait gets the next key
          char k;
          CHILD_CHECK(ReadKey(k) && k == 'q');
          _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(TextIo, WaitKeyReturnsAtTheEndOfInput) {
  EXPECT_EXIT(
      {
        ChildInit(nullptr);
        WaitKey();
        WaitKey();
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zeeman
