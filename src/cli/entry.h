// The program entry: without arguments the console start-up, the report pass
// and the display pass; with arguments the command line (cli/cmdline.h).
#pragma once

namespace zeeman {

// Runs the whole program in the current directory on the process's console;
// returns the exit code of a normal end (other ends leave through
// EndProgram).  With arguments, the command line runs instead.
int RunProgram(int argc, char** argv);

}  // namespace zeeman
