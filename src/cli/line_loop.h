// The one loop of the command line: a source of lines (sources/line_source.h)
// joined to a sink (sinks/sink.h).  Every run that goes through lines (the
// exports, --svg, the --line text, each batch of a list's helpers) is this
// loop with its own source and sink.
#pragma once

#include <string>

#include "base/error.h"
#include "files/writer.h"
#include "sinks/sink.h"
#include "sources/line_source.h"

namespace zeeman {

struct JoinOptions {
  // A line that does not parse is said ("zeeman: FILE:N: reason") before it
  // goes into the sink: on standard error, or appended to `notes` where set.
  bool say_unread = true;
  std::string* notes = nullptr;
  // The text the sink writes into, where it writes one: once it holds
  // kTextBufSize bytes, it goes to `out` up to the last whole buffer's
  // worth of the output (written past the output's buffer, without a copy
  // into it; the rest stays); all of it goes, and it is emptied, after each
  // line with flush_each (and is flushed), before a kept end signal ends the
  // run, and at the end of the run or when it stops.
  std::string* text = nullptr;
  Writer* out = nullptr;
  bool flush_each = false;
  // Begin before the first line and End after the last; false for one part
  // of a run whose ends are put elsewhere (a batch of the helpers).
  bool whole = true;
  // `out` is an export's output that a signal must not cut (os/progend.h,
  // DeferEndSignals): a kept end signal ends the run after the line whose
  // text is out, and while the loop waits for a line with everything
  // flushed (flush_each) a signal ends it at once.
  bool whole_records = false;
};

// At a record boundary of the export's output `out`: when an end signal was
// kept, flushes `out` (whole records) and ends the program by the signal.
void EndAtRecordBoundary(Writer& out);

struct JoinResult {
  // The sink's error, or the output's failed write, that stopped the run;
  // ok() when the source came to its end (its read_error() says whether a
  // read failed).
  Error error;
  bool unread = false;  // a line did not parse
  long swapped = 0;     // lines whose two listed factors look swapped
  long coupling_g = 0;  // lines of a list with a level whose g is its coupling's
};

// Begin, every line of `source` in its order through Put, End; stops at the
// first error of the sink or of the output.
JoinResult JoinLines(LineSource& source, LineSink& sink, const JoinOptions& options);

}  // namespace zeeman
