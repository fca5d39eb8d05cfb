// zeeman --mask: an LSD line mask (sinks/mask_sink.h) of one line list or
// of several, the pieces of one extraction, read in order into one mask,
// through the selection (select/selected_source.h), and the run's closing
// lines on standard error: the counts, the reasons the other lines were
// left out, the medium of the wavelengths and the normalisation values.
//
// Errors (a FILE's leave the mask unwritten): a FILE or a regions file that
// cannot be opened ("zeeman: FILE: <system error>", exit code 1) or read
// (its errno), a FILE of no format (1); a regions file that
// does not parse ("zeeman: FILE:N: reason", 1); a list without central
// depths ("zeeman: FILE: --mask needs the lines' central depths ...", 1,
// nothing written); a record that cannot be read is said as by --json and
// left out (exit code 1 at the end); a failed write as by --json.
#pragma once

#include <string>

#include "cli/cmdline.h"
#include "select/selection.h"
#include "sinks/mask_sink.h"

namespace zeeman {

// The run of --mask, its regions read (LoadRegions).
int RunMask(const CommandLine& cmd);

// The regions of --exclude-regions FILE into cmd's selection; false (and
// the message said) when the file cannot be read or does not parse, with
// the exit code in `code`.
bool LoadRegions(CommandLine& cmd, int& code);

}  // namespace zeeman
