// The report pass: one block of text per transition in the report file.
#pragma once

namespace zeeman {

// Reads `input_name`, writes `report_name`.  Returns true when the input ran
// to its stopping rule, false when a designation did not parse (the report
// then ends with the format-error line and the program is to end with 0).
//
// A line whose six quantum numbers an earlier line of the pass had gets its
// block (after the echo) and its console lines replayed from a bounded memo
// instead of computed again; the report and the console text are the same
// byte for byte.  While it computes a block for the memo the pass captures
// the console itself and then restores the capture it found.
bool ReportPass(const char* input_name, const char* report_name);

// For tests: whether ReportPass uses its memo (true at the start); with
// `one_home_slot` every key is looked for from the same slot, so that all
// keys meet in one probe sequence.  And what the last pass did with the
// memo: blocks replayed, blocks computed, of those the ones kept (the rest
// did not fit a slot), and how often the full table was emptied.
void SetReportMemo(bool on, bool one_home_slot = false);
struct ReportMemoCounts {
  long replayed = 0, computed = 0, kept = 0, emptied = 0;
};
ReportMemoCounts LastReportMemoCounts();

}  // namespace zeeman
