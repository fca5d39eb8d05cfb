// The report pass: one block of text per transition in the report file.
#pragma once

namespace zeeman {

// Reads `input_name`, writes `report_name`.  Returns true when the input ran
// to its stopping rule, false when a designation did not parse (the report
// then ends with the format-error line and the program is to end with 0).
//
// A line whose six quantum numbers an earlier line of the pass had gets its
// block (after the echo) and its console lines replayed from a bounded memo
// instead of computed again (run/report_memo.h); the report and the console
// text are the same byte for byte.
bool ReportPass(const char* input_name, const char* report_name);

}  // namespace zeeman
