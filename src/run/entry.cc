#include "run/entry.h"

#include "platform/console.h"
#include "platform/progend.h"
#include "run/display_pass.h"
#include "run/report_pass.h"
#include "run/warnings.h"

namespace zeeman {

namespace {
constexpr char kInputName[] = "KAPTST.DAT";
constexpr char kReportName[] = "KAP.DAT";
}  // namespace

int RunProgram() {
  ConsoleInit();
  const ReportResult report = ReportPass(kInputName, kReportName);
  WriteStderr(ReadingWarning(kInputName, report.reading));
  if (!report.complete) EndProgram(0);
  DisplayPass(kInputName);
  EndProgram(0);
}

}  // namespace zeeman
