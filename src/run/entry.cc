#include "run/entry.h"

#include "platform/console.h"
#include "platform/progend.h"
#include "run/display_pass.h"
#include "run/report_pass.h"

namespace zeeman {

namespace {
constexpr char kInputName[] = "KAPTST.DAT";
constexpr char kReportName[] = "KAP.DAT";
}  // namespace

int RunProgram() {
  // Lives until the process ends: termination hooks and the break key may
  // end the program from anywhere while it is in use.
  static TerminalConsole console;
  console.Start();
  if (!ReportPass(console, kInputName, kReportName).complete) EndProgram(0);
  DisplayPass(console, kInputName);
  EndProgram(0);
}

}  // namespace zeeman
