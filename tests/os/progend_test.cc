// Program end: the hook chain with the saved-hook pattern, the signals that
// run it, the last words after it, and the start-up guards (closed standard
// descriptors, SIGPIPE).
#include "os/progend.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

namespace zeeman {
namespace {

void Say(const char* s) {
  ssize_t n = write(STDERR_FILENO, s, std::strlen(s));
  (void)n;
}

// Three modules, each keeping the hook it found and putting it back when its
// own hook runs.
const Hook* saved_a;
const Hook* saved_b;
const Hook* saved_c;
void HookA(void*) { Say("A"); SetExitProc(saved_a); }
void HookB(void*) { Say("B"); SetExitProc(saved_b); }
void HookC(void*) { Say("C"); SetExitProc(saved_c); }
const Hook kHookA{&HookA}, kHookB{&HookB}, kHookC{&HookC};

void InstallThree() {
  saved_a = ExitProc();
  SetExitProc(&kHookA);
  saved_b = ExitProc();
  SetExitProc(&kHookB);
  saved_c = ExitProc();
  SetExitProc(&kHookC);
}

TEST(ProgEnd, HooksRunLastRegisteredFirstThenExit) {
  EXPECT_EXIT(
      {
        InstallThree();
        EndProgram(7);
      },
      ::testing::ExitedWithCode(7), "^CBA$");
}

TEST(ProgEnd, ModuleDoneEarlyPutsItsSavedHookBack) {
  // B finishes its work before the end (as CloseGraphics does): it puts its
  // saved hook back while C still holds the slot's next link.
  EXPECT_EXIT(
      {
        saved_a = ExitProc();
        SetExitProc(&kHookA);
        saved_b = ExitProc();
        SetExitProc(&kHookB);
        SetExitProc(saved_b);  // B done: A is in the slot again
        saved_c = ExitProc();
        SetExitProc(&kHookC);
        EndProgram(0);
      },
      ::testing::ExitedWithCode(0), "^CA$");
}

void Forgetful(void*) { Say("f"); }  // puts nothing back
const Hook kForgetful{&Forgetful};

TEST(ProgEnd, EachHookRunsOnceAndTheSlotIsEmptiedBeforeIt) {
  // A hook that puts nothing back ends the chain after itself.
  EXPECT_EXIT(
      {
        saved_a = ExitProc();
        SetExitProc(&kHookA);
        SetExitProc(&kForgetful);
        EndProgram(0);
      },
      ::testing::ExitedWithCode(0), "^f$");
}

void Stubborn(void*);
const Hook kStubborn{&Stubborn};
void Stubborn(void*) {
  Say("s");
  SetExitProc(&kStubborn);
}

TEST(ProgEnd, HookThatKeepsReinstallingItselfCannotHoldTheProgram) {
  EXPECT_EXIT(
      {
        SetExitProc(&kStubborn);
        EndProgram(4);
      },
      ::testing::ExitedWithCode(4), "^s+$");
}

TEST(ProgEnd, EndSignalsRunTheHooksAndEndByTheSignal) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    EXPECT_EXIT(
        {
          rlimit no_core = {};
          setrlimit(RLIMIT_CORE, &no_core);
          ProgramStart();
          InstallThree();
          raise(sig);
          Say("survived");
          _exit(0);
        },
        ::testing::KilledBySignal(sig), "^CBA$")
        << strsignal(sig);
  }
}

TEST(ProgEnd, EndProgramSayingWritesAfterTheHooks) {
  EXPECT_EXIT(
      {
        InstallThree();
        EndProgramSaying(255, STDERR_FILENO, "^C\r\n");
      },
      ::testing::ExitedWithCode(255), "^CBA\\^C\r\n$");
}

TEST(ProgEnd, ClosedStandardDescriptorsAreFilled) {
  EXPECT_EXIT(
      {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        ProgramStart();
        // A file opened now must not become standard output.
        int fd = open("/dev/zero", O_RDONLY);
        if (fd <= STDERR_FILENO) _exit(1);
        if (fcntl(STDIN_FILENO, F_GETFD) < 0 || fcntl(STDOUT_FILENO, F_GETFD) < 0) _exit(2);
        char c;
        if (read(STDIN_FILENO, &c, 1) != 0) _exit(3);  // end of input
        if (write(STDOUT_FILENO, "x", 1) != 1) _exit(4);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ProgEnd, BrokenPipeIsAnErrorNotADeath) {
  EXPECT_EXIT(
      {
        ProgramStart();
        int p[2];
        if (pipe(p) != 0) _exit(1);
        close(p[0]);
        if (write(p[1], "x", 1) != -1 || errno != EPIPE) _exit(2);
        _exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zeeman
