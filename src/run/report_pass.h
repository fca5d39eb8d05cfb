// The report pass: one block of text per transition in the report file.
#pragma once

#include "run/reading.h"

namespace zeeman {

struct ReportResult {
  // True when the input ran to its stopping rule, false when a designation
  // did not parse (the report then ends with the format-error line and the
  // program is to end with 0).
  bool complete = true;
  // Where and why the reading stopped (kFormatError when not complete; for
  // a short line the lines with text after it are counted).
  Reading reading;
};

// Reads `input_name`, writes `report_name`.
//
// A line whose six quantum numbers an earlier line of the pass had gets its
// block (after the echo) and its console lines replayed from a bounded memo
// instead of computed again (run/report_memo.h); the report and the console
// text are the same byte for byte.
ReportResult ReportPass(const char* input_name, const char* report_name);

}  // namespace zeeman
