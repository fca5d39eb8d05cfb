// The end of the program without arguments at its entry: what a pass
// stopped with becomes the exit code and the last words, after the exit
// hooks (which leave the screen and restore the terminal).
#include "cli/entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "terminal/memory_console.h"
#include "os/progend.h"
#include "support/program_end.h"

namespace zeeman {
namespace {

// In the child: a hook in front of the others that says "hooks " on
// standard error, so that the words after it show the order.
const Hook* g_after = nullptr;
void SayHooks(void*) {
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, "hooks ", 6);
  SetExitProc(g_after);
}

TEST(EndPasses, ExitCodeAndWordsAfterTheHooks) {
  struct Case {
    const char* what;
    PassError e;
    int code;
    const char* stderr_text;  // a regular expression for all of it
  } cases[] = {
      {"both passes ran", PassError{}, 0, "^hooks $"},
      {"a fatal message", FatalError(), 1, "^hooks $"},
      {"a write error", FileError(SystemError(ENOSPC, "write", "KAP.DAT")), ENOSPC,
       "^hooks zeeman: KAP\\.DAT: write: No space left on device\n$"},
      {"a read error", FileError(SystemError(EISDIR, "read", "KAPTST.DAT")), EISDIR,
       "^hooks zeeman: KAPTST\\.DAT: read: Is a directory\n$"},
  };
  for (const Case& c : cases) {
    ProgramEnd end;
    EXPECT_EXIT(
        {
          MemoryConsole console;
          console.out = "shown";
          end.CaptureUntilEnd(console);
          g_after = ExitProc();
          static const Hook kSay{&SayHooks};
          SetExitProc(&kSay);
          EndPasses(c.e);
        },
        ::testing::ExitedWithCode(c.code), c.stderr_text)
        << c.what;
    EXPECT_EQ(end.Read(), "shown|") << c.what;  // the rest of the chain ran too
  }
}

}  // namespace
}  // namespace zeeman
