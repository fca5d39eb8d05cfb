#include "run/report_pass.h"

#include "pattern/level.h"
#include "platform/cp866.h"
#include "platform/textfile.h"
#include "run/reading.h"
#include "run/report_memo.h"
#include "run/textio.h"

namespace zeeman {

namespace {

const Cp866Text kFormatError("- ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ");

// Writes the block of one line.  False when a designation did not parse: the
// format-error line is then the block's last line.
bool ReportLine(TextFile& report, const TextLine& line, ReportMemo& memo) {
  Write(report, line.view());
  WriteLn(report);
  Transition t;
  if (!ParseLevel(LowerDesignation(line), t.JL, t.LL, t.SL) ||
      !ParseLevel(UpperDesignation(line), t.JU, t.LU, t.SU)) {
    Write(report, kFormatError);
    WriteLn(report);
    return false;
  }
  WriteTransitionBlock(report, t, memo);
  WriteLn(report);
  return true;
}

}  // namespace

ReportResult ReportPass(const char* input_name, const char* report_name) {
  TextFile input;
  TextFile report;
  OpenTextFile(input, kOpenRead, input_name);
  // The report never replaces its own input (KAP.DAT a link to KAPTST.DAT).
  OpenTextFile(report, kOpenWrite, report_name, &input);
  ReportMemo memo;
  OpenReportMemo(memo);  // when it is switched off, every block is computed
  TextLine line;
  ReportResult result;
  while (result.complete && NextTransition(input, line, result.reading))
    result.complete = ReportLine(report, line, memo);
  if (!result.complete) result.reading.stop = StopReason::kFormatError;
  CountUnread(input, result.reading);
  CloseReportMemo(memo);
  CloseText(input);
  CloseText(report);
  return result;
}

}  // namespace zeeman
