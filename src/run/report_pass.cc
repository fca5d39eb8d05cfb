#include "run/report_pass.h"

#include "pattern/level.h"
#include "platform/cp866.h"
#include "platform/textfile.h"
#include "run/reading.h"
#include "run/report_lines.h"
#include "run/textio.h"

namespace zeeman {

namespace {

const Cp866Text kFormatError("- ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ");

// Writes the block of one line.  False when a designation did not parse: the
// format-error line is then the block's last line.
bool ReportLine(TextFile& report, const TextLine& line) {
  Write(report, line.view());
  WriteLn(report);
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
  if (!ParseLevel(LowerDesignation(line), JL, LL, SL) ||
      !ParseLevel(UpperDesignation(line), JU, LU, SU)) {
    Write(report, kFormatError);
    WriteLn(report);
    return false;
  }
  LevelFactors factors = WriteLevelLines(report, JL, LL, SL, JU, LU, SU);
  WritePatternSection(report, JL, JU, factors);
  WriteLn(report);
  return true;
}

}  // namespace

bool ReportPass(const char* input_name, const char* report_name) {
  TextFile input;
  TextFile report;
  OpenTextFile(input, kOpenRead, input_name);
  OpenTextFile(report, kOpenWrite, report_name);
  TextLine line;
  while (NextTransition(input, line)) {
    if (!ReportLine(report, line)) {
      CloseText(report);
      CloseText(input);
      return false;
    }
  }
  CloseText(input);
  CloseText(report);
  return true;
}

}  // namespace zeeman
