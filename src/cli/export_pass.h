// The runs of the command line: the export of a file or of --line
// transitions as JSON Lines or CSV, and the --line report blocks.
#pragma once

#include <string>

#include "cli/cmdline.h"
#include "files/writer.h"
#include "sources/line_source.h"

namespace zeeman {

// Runs the command line and returns the exit code.  Messages go to standard
// error: "zeeman: FILE:N: reason" for a line that does not parse (the run
// goes on; exit code 1 at the end), "zeeman: FILE: <error>" when FILE cannot
// be opened (1; without FILE, that '-' reads standard input) or read (its
// errno) or is none of the formats (1), several FILEs one after the other
// into one output, each record naming its file, "zeeman: --line N: reason" for a
// --line that does not parse (2, before any output), "zeeman: write:
// <error>" when the output fails (its errno).  A reader that went away (a
// closed pipe) ends the run at once, quietly, with exit code 0.
int RunCommand(const CommandLine& cmd);

// The line on standard error for the input of `cmd` that cannot be opened:
// "zeeman: FILE: <system error>", and where no FILE was given and no
// KAPTST.DAT is there, that '-' reads standard input.
std::string InputOpenLine(const CommandLine& cmd, const Error& e);

// The export of one input in the fixed columns (`in` opened with
// ListFormat::kFixed): every line (empty lines and lines beginning with '#'
// skipped) becomes a record in `out`, with the CSV header first.  With
// `flush_each`, the output is flushed after every record (an interactive
// reader sees them as they come).  Returns the exit code as RunCommand.
int ExportLines(FileSource& in, RunMode mode, Writer& out, bool flush_each);

// The export of one input, opened in the format that cmd.format names or
// that the detection told from its first lines (up to the one that decides,
// at most 64 lines or 8 KB, for every kind of input, so that a FIFO's
// records come as they are read), with the command line's
// --gs, --g and --field (ListOptionsOf).  The fixed columns go as
// ExportLines; a line list's record that cannot be read is an error record
// and "zeeman: FILE:N: reason" on standard error (exit code 1 at the end),
// the short format's notice is said once on standard error before the first
// record.  Without `flush_each`, a line list's records are formatted and
// written by `helpers` threads (-1: one fewer than the processors, at most
// kMaxListHelpers of cli/list_pipeline.h; 0: none), with the same output.
int ExportInput(FileSource& in, const CommandLine& cmd, Writer& out, bool flush_each,
                int helpers = -1);

}  // namespace zeeman
