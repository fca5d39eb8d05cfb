// A bounded memo of transition blocks for the report pass.
//
// A transition's lines after the echo (separator, level lines, pattern
// section) and the console lines its pattern routines write depend on
// nothing but its six quantum numbers.  Long line lists repeat level pairs
// (only a few thousand exist for the usual multiplicities), so the pass keeps
// the blocks it computes in a fixed table and replays report bytes and
// console lines for a later line with the same six numbers.  The output is
// the same byte for byte as computing every block.
#pragma once

#include <string>

#include "pattern/pattern.h"
#include "platform/textfile.h"

namespace zeeman {

// The quantum numbers of one line.
struct Transition {
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
};

struct MemoTable;

// The memo of one pass: the table, and where a block being computed for it is
// collected (a memory text and the captured console text).
struct ReportMemo {
  MemoTable* table = nullptr;
  TextFile block;
  char* block_buf = nullptr;
  std::string console;
};

// Takes the memo's table for a pass, emptied, and resets the counts.  False
// when the memo is switched off: the memo then stays empty and every block is
// computed.
bool OpenReportMemo(ReportMemo& memo);
void CloseReportMemo(ReportMemo& memo);

// Writes the transition's lines after the echo, replayed from the memo or
// computed (and then kept when they fit a slot).  Console lines are written
// as the pattern routines wrote them, to standard output or to the console
// capture that was set before.
void WriteTransitionBlock(TextFile& report, const Transition& t, ReportMemo& memo);

// For tests: whether the pass uses its memo (true at the start); with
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
