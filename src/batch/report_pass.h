// The report pass: one block of text per transition in the report file.
#pragma once

#include <cstdint>

#include "terminal/console.h"
#include "batch/reading.h"
#include "batch/report_memo.h"
#include "batch/textio.h"

namespace zeeman {

// The most helper threads the pass starts beside the main one.  A text
// costs little to compute now, so more helpers would mostly sleep and be
// woken batch by batch (a system call each on the main thread, which
// writes): with six the pass took longer than with two.
inline constexpr int kMaxReportHelpers = 2;

struct ReportOptions {
  // Slots of the cache of repeated transitions (a power of two, at least 4),
  // 0 for none.
  std::uint32_t memo_slots = kMemoSlots;
  // Helper threads that compute texts beside the main one (which computes
  // too while it would wait): -1 one fewer than the processors this process
  // may run on (sched_getaffinity), 0 none; at most kMaxReportHelpers, and
  // none an address-space limit leaves no room for (os/ordered_stage.h).  A
  // helper that cannot be started is done without.  The output does not
  // depend on the number.
  int helpers = -1;
};

struct ReportResult {
  // Not ok when the pass stopped before its end: a fatal message at the
  // open of a file, or an error of a read, a write or a close (the program
  // is then to end with it at once; the fields below mean nothing).
  PassError error;
  // True when the input ran to its stopping rule, false when a designation
  // did not parse (the report then ends with the format-error line and the
  // program is to end with 0).
  bool complete = true;
  // Where and why the reading stopped (kFormatError when not complete; for
  // a short line the lines with text after it are counted).
  Reading reading;
  ReportMemoCounts memo;
  // The helper threads that ran.
  int helpers = 0;
};

// Reads `input_name`, writes `report_name`; the notes of the pattern
// routines go to `console` as lines.  A transition's text after its echo is
// written in one piece, computed (in batches of lines on the ordered stage,
// ahead of the writing) or given back by the cache of repeated transitions
// (batch/report_memo.h): the report and the console text are the same byte
// for byte with the cache or without and with any number of threads, also
// when a write fails.  Reading runs up to 512 lines ahead of the writing
// (a batch of 256 without helpers), so a read error or the break key ends the
// program with up to that many lines fewer in the report than a
// line-by-line pass would leave.  A pass that stops at an error writes
// nothing more to the report (the text it still holds stays unwritten) and
// shows nothing more on the console.
ReportResult ReportPass(Console& console, const char* input_name,
                        const char* report_name, const ReportOptions& options = {});

}  // namespace zeeman
