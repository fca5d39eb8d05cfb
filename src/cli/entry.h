// The program entry: without arguments the console start-up, the report pass
// and the display pass; with arguments the command line (cli/cmdline.h).
//
// The passes and the command line return their failures, and the entry
// ends the program with their messages and exit codes (the end signals and
// the break key end it where they come, os/progend.h).
#pragma once

#include "batch/textio.h"

namespace zeeman {

// Runs the whole program in the current directory on the process's console;
// it ends the program (EndPasses) and never returns, the int is main's.
// With arguments, the command line runs instead.
int RunProgram(int argc, char** argv);

// The end of the program without arguments after a pass stopped with `e`,
// or after both passes ran (`e` ok): the exit hooks and the terminal's
// restore, then for a file error its ErrorLine on standard error and its
// errno as exit code, 1 after a fatal message, 0 otherwise.
[[noreturn]] void EndPasses(const PassError& e);

}  // namespace zeeman
