// Program end and its chain of termination hooks.
//
// One hook slot holds the hook that runs when the program ends.  A module that
// needs a clean-up at the end keeps the hook it finds in the slot and installs
// its own; when its hook runs (or when the module is done) it puts the saved
// hook back.  A hook (os/hook.h) is a function with the context it works on
// (the screen it leaves), in a record its module keeps for as long as it is
// installed.  The slot itself is the process's: the signal handlers that end
// the program have nothing else to start from.  EndProgram empties the slot
// and runs the hook it held, again and again until the slot stays empty, so
// the hooks run last registered first and each at most once.  After the
// hooks the final hook runs (the terminal's one restore, terminal/terminal.h)
// and the process exits.
//
// Hooks may run from a signal handler (SIGTERM, SIGHUP, SIGQUIT): they must
// use only async-signal-safe calls and must not allocate.
#pragma once

#include <string_view>

#include "os/hook.h"

namespace zeeman {

// The hook in the slot now; nullptr when there is none.
const Hook* ExitProc();

// Puts `hook` in the slot (nullptr empties it); `*hook` must stay as it is
// while it is there.
void SetExitProc(const Hook* hook);

// The hook that runs after the chain at every end, once the chain is empty:
// the terminal's owner puts its restore there when it first changes the
// terminal.  Unlike the chain it stays in place (its run must be safe to
// repeat).  nullptr removes it.
void SetFinalExitHook(const Hook* hook);

// Start-up of the process, before anything else is opened: makes sure the
// descriptors 0, 1 and 2 are open (/dev/null stands in for a closed one, so
// that no file the program opens lands on them), ignores SIGPIPE (a write to
// a closed pipe then fails with EPIPE instead of killing the process), and
// installs the handlers of SIGTERM, SIGHUP and SIGQUIT: each runs
// RunExitHooks and then ends the process by its signal's default action.  A
// signal that was ignored when the process started (nohup) stays ignored.
// Called by TerminalConsole::Start; calling it again does no harm.
void ProgramStart();

// Runs the hooks (last registered first), then the final hook, flushes
// nothing else, and exits the process with `code`.  The program's entry
// (cli/entry.h) ends it so with the failures the passes return as values
// (base/error.h), and the break key where it comes.
[[noreturn]] void EndProgram(int code);

// Like EndProgram, but writes `text` to descriptor `fd` after the hooks and
// the terminal restore, so that the program's last words land on the text
// screen the hooks bring back (the break key's "^C", a file error's line).
[[noreturn]] void EndProgramSaying(int code, int fd, std::string_view text);

// Around a call that may block for ever on a file (the open of a FIFO, a
// read from a pipe, a write to a full one): while it is under way the break
// key's handler ends the program at once, so that a break key that arrives
// just before the call blocks is not missed.  The caller checks for a break
// key pressed before BeginBreakableCall itself.  Not nested within a thread;
// the calls of all threads are counted (InBreakableCall while any is under
// way).
void BeginBreakableCall();
void EndBreakableCall();
// True between the two; async-signal-safe.
bool InBreakableCall();

// A breakable call for the life of the object: begun, then `check` (the
// console's look for a break key pressed before it; nullptr for none) runs.
class BreakableCall {
 public:
  explicit BreakableCall(void (*check)()) {
    BeginBreakableCall();
    if (check != nullptr) check();
  }
  ~BreakableCall() { EndBreakableCall(); }
  BreakableCall(const BreakableCall&) = delete;
  BreakableCall& operator=(const BreakableCall&) = delete;
};

// The program's answer to memory it cannot have (an address-space limit):
// the hooks run, "zeeman: out of memory ..." goes to standard error and the
// program ends with exit code ENOMEM (12), never by abort.
// InstallMemoryEnd makes it the end of a failed operator new and of an
// exception that nothing catches (a std::bad_alloc thrown on purpose); the
// program installs it before anything else is made, a library user (the
// Python module) never does.
inline constexpr int kExitNoMemory = 12;
[[noreturn]] void EndForMemory();
void InstallMemoryEnd();

// An output of records that a signal must not cut (the export): from
// DeferEndSignals on, SIGINT, SIGTERM, SIGHUP and SIGQUIT end the program at
// once only while the output is at a record boundary with nothing under way
// (SetOutputAtBoundary(true), where a read may wait for ever); otherwise
// the signal is kept, and the writer calls EndIfSignalled at the next
// boundary, once its output holds whole records.  A signal ignored at the
// start stays ignored.  Once per process; the command line's exports only.
void DeferEndSignals();
void SetOutputAtBoundary(bool at);
// The kept signal, 0 for none.
int PendingEndSignal();
// Runs the hooks, then ends the process by `sig`'s default action (its exit
// status is that of the signal); async-signal-safe.
[[noreturn]] void EndBySignal(int sig);

// Runs the hooks and restores the terminal; async-signal-safe.  Used by the
// signal handlers before they re-raise their signal.
void RunExitHooks();

}  // namespace zeeman
