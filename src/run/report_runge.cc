#include "run/report_runge.h"

#include <string>

#include "pattern/irunge.h"
#include "pattern/lande.h"
#include "pattern/runge.h"
#include "platform/console.h"
#include "run/report_lines.h"

namespace zeeman {

namespace {

// The console lines of the pattern routines go nowhere while `run` runs:
// the command line's output is only what it writes itself.  (The routines
// write those lines to the console, i.e. standard output.)
template <typename Run>
auto Quietly(Run run) {
  std::string dropped;
  std::string* const outer = ConsoleCapture();
  SetConsoleCapture(&dropped);
  auto result = run();
  SetConsoleCapture(outer);
  return result;
}

constexpr Real kNoFactor = 10.0;  // the report's factor of a level without one

}  // namespace

bool ReportRunge(const LevelPair& t, TIRunge& out) {
  return Quietly([&] {
    Real GL = kNoFactor, GU = kNoFactor;
    TFrac FL{0, 1}, FU{0, 1};
    if (LandeG(GL, t.JL, t.LL, t.SL)) LandeFrac(FL, t.JL, t.LL, t.SL);
    if (LandeG(GU, t.JU, t.LU, t.SU)) LandeFrac(FU, t.JU, t.LU, t.SU);
    static TRunge real;  // large; one transition at a time
    if (!SetRUNGE(real, t.JL, GL, t.JU, GU)) return false;
    if (!SetIRUNGE(out, t.JL, t.JU, FL, FU)) return false;
    OrderSigma(out);
    return true;
  });
}

bool DisplayRunge(const LevelPair& t, TRunge& out) {
  return Quietly([&] {
    Real GL = 0, GU = 0;
    return LandeG(GL, t.JL, t.LL, t.SL) && LandeG(GU, t.JU, t.LU, t.SU) &&
           SetRUNGE(out, t.JL, GL, t.JU, GU);
  });
}

void WriteReportLines(TextFile& report, const LevelPair& t) {
  Quietly([&] {
    const LevelFactors f = WriteLevelLines(report, t.JL, t.LL, t.SL, t.JU, t.LU, t.SU);
    WritePatternSection(report, t.JL, t.JU, f);
    return true;
  });
}

}  // namespace zeeman
