// Program end and its chain of termination hooks.
//
// One hook slot holds the hook that runs when the program ends.  A module that
// needs a clean-up at the end keeps the hook it finds in the slot and installs
// its own; when its hook runs (or when the module is done) it puts the saved
// hook back.  EndProgram runs the slot's hook until the slot stays empty, so the
// hooks run last registered first.  After the hooks the terminal's saved modes
// are restored (platform/terminal.h) and the process exits.
//
// Hooks may run from a signal handler (SIGTERM, SIGHUP): they must use only
// async-signal-safe calls and must not allocate.
#pragma once

namespace zeeman {

using ExitHook = void (*)();

// The hook in the slot now; nullptr when there is none.
ExitHook ExitProc();

// Puts `hook` in the slot (nullptr empties it).
void SetExitProc(ExitHook hook);

// Runs the hooks (last registered first), restores the terminal, flushes
// nothing else, and exits the process with `code`.
[[noreturn]] void EndProgram(int code);

// Runs the hooks and restores the terminal; async-signal-safe.  Used by the
// signal handlers before they re-raise their signal.
void RunExitHooks();

// Ends the program after an input/output error on a file that was open:
// writes "zeeman: <name>: <what>: <system error text>" to standard error,
// then EndProgram(err).  `err` is the errno of the failed call.
[[noreturn]] void RunTimeFault(const char* name, const char* what, int err);

}  // namespace zeeman
