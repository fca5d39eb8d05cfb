// zeeman --svg FILE|DIR: the viewer's figures written as SVG documents
// (figure/svg.h): a source of lines joined to the SVG files' sink
// (sinks/svg_files.h).
//
// With --line: one transition writes the file named, several write one file
// per transition into the directory named, FigureFileName(N) for the Nth.
// With a file (its format told as --json tells it, or --format: the columns
// of KAPTST.DAT or a line list, read with --gs, --g and --field as --json
// reads it): one file per transition with a pattern into the directory,
// named by its (first) line number; a line list's figures carry its
// wavelength, and with --field an mA scale and table; transitions without a
// pattern and records that do not parse write none (one that does not parse
// is said as by --json, and the exit code is then 1).  With --line and
// --gs, --g or --field the pairs are read as term pairs of a list.  The
// directory is created (mode 0777 before the umask) when it is missing.
// Errors: "zeeman: NAME: <system error>" and the errno as exit code for a
// directory that cannot be made or a file that cannot be written (the run
// stops there); an input that cannot be opened or read as --json says it.
#pragma once

#include "cli/cmdline.h"

namespace zeeman {

int RunSvg(const CommandLine& cmd);

}  // namespace zeeman
