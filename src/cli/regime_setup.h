// The regime's options of a command line (--regime, --levels, --energies):
// the levels file read, the --energies texts, and the energies a line list
// gives of its own levels, gathered by a first pass over FILE before its
// lines are made (a regular file only: standard input and pipes are read
// once, so their lines find only the levels file's and --energies' terms).
#pragma once

#include "base/error.h"
#include "cli/cmdline.h"

namespace zeeman {

// Sets cmd.regime_options where cmd.regime is set.  An Error (with its
// file) for a levels file that cannot be read or has no header, or an
// --energies text that does not read.
Error PrepareRegime(CommandLine& cmd);

}  // namespace zeeman
