// The program entry: console start-up, the report pass, the display pass.
#pragma once

namespace zeeman {

// Runs the whole program in the current directory on the process's console;
// returns the exit code of a normal end (other ends leave through
// EndProgram).
int RunProgram();

}  // namespace zeeman
