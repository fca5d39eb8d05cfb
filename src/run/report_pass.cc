#include "run/report_pass.h"

#include "pattern/level.h"
#include "pattern/transition.h"
#include "platform/textfile.h"
#include "run/note_text.h"
#include "run/reading.h"
#include "run/report_text.h"
#include "run/textio.h"

namespace zeeman {

namespace {

// Writes the block of one line.  False when a designation did not parse: the
// format-error line is then the block's last line.
bool ReportLine(Console& console, TextFile& report, const TextLine& line,
                ReportMemo& memo) {
  Write(report, line.view());
  WriteLn(report);
  Transition t;
  if (!ParseLevel(LowerDesignation(line), t.JL, t.LL, t.SL) ||
      !ParseLevel(UpperDesignation(line), t.JU, t.LU, t.SU)) {
    WriteFormatError(report);
    return false;
  }
  const TransitionText text = memo.Get(t);
  Write(report, text.text);
  ShowNotes(console, *text.notes);
  WriteLn(report);
  return true;
}

}  // namespace

ReportResult ReportPass(Console& console, const char* input_name,
                        const char* report_name, const ReportOptions& options) {
  TextFile input;
  TextFile report;
  OpenTextFile(console, input, kOpenRead, input_name);
  // The report never replaces its own input (KAP.DAT a link to KAPTST.DAT).
  OpenTextFile(console, report, kOpenWrite, report_name, &input);
  ReportMemo memo(options.memo, options.memo_one_home);
  TextLine line;
  ReportResult result;
  while (result.complete && NextTransition(console, input, line, result.reading))
    result.complete = ReportLine(console, report, line, memo);
  if (!result.complete) result.reading.stop = StopReason::kFormatError;
  CountUnread(console, input, result.reading);
  CloseText(input);
  CloseText(report);
  result.memo = memo.counts();
  return result;
}

}  // namespace zeeman
