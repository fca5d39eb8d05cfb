#include "run/report_lines.h"

#include <string_view>

#include "pattern/block.h"
#include "pattern/irunge.h"
#include "pattern/lande.h"
#include "pattern/runge.h"
#include "platform/cp866.h"
#include "platform/numfmt.h"

namespace zeeman {

namespace {

constexpr std::string_view kSeparator = "=======================================";
const Cp866Text kGLFail(" GL НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kGUFail(" GU НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kRungeFail("НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!");
const Cp866Text kRule("═══════════════════════════════════════════");
constexpr Real kNoFactor = 10.0;

// The numbers are formatted straight into the report's buffer.
void WriteFixed(TextFile& report, Real v, int width, int decimals) {
  char* buf = Reserve(report, kNumTextMax);
  Commit(report, FormatFixed(buf, v, width, decimals));
}

void WriteInt(TextFile& report, std::int64_t v) {
  char* buf = Reserve(report, kNumTextMax);
  Commit(report, FormatInt(buf, v, 1));
}

struct LevelLabels {
  std::string_view j, l, s, g, fail;
};

// One level line: J, L, S and the factor as a fraction, or the words that it
// cannot be computed.  Returns the factor as a Real (10.0 when it fails).
Real WriteLevel(TextFile& report, const LevelLabels& label, Real J, Real L,
                Real S, TFrac& frac) {
  Write(report, label.j);
  WriteFixed(report, J, 4, 1);
  Write(report, label.l);
  WriteFixed(report, L, 4, 1);
  Write(report, label.s);
  WriteFixed(report, S, 4, 1);
  Real G = kNoFactor;
  if (!LandeG(G, J, L, S)) {
    Write(report, label.fail);
    WriteLn(report);
    return kNoFactor;
  }
  LandeFrac(frac, J, L, S);
  Write(report, label.g);
  WriteInt(report, frac.Num);
  Write(report, "/");
  WriteInt(report, frac.Den);
  WriteLn(report);
  return G;
}

}  // namespace

LevelFactors WriteLevelLines(TextFile& report, Real JL, Real LL, Real SL,
                             Real JU, Real LU, Real SU) {
  Write(report, kSeparator);
  WriteLn(report);
  LevelFactors f;
  f.GL = WriteLevel(report, {"JL=", " LL=", " SL=", " GL= ", kGLFail}, JL, LL,
                    SL, f.FL);
  f.GU = WriteLevel(report, {"JU=", " LU=", " SU=", " GU= ", kGUFail}, JU, LU,
                    SU, f.FU);
  return f;
}

void WritePatternSection(TextFile& report, Real JL, Real JU,
                         const LevelFactors& f) {
  TRunge pattern;
  if (!SetRUNGE(pattern, JL, f.GL, JU, f.GU)) {
    Write(report, kRungeFail);
    WriteLn(report);
    return;
  }
  TIRunge exact;
  if (!SetIRUNGE(exact, JL, JU, f.FL, f.FU)) return;
  OrderSigma(exact);
  WriteIRunge(report, exact);
  Real geff = 0;
  CalcGEff(exact, geff);
  Write(report, "   G_eff =");
  WriteFixed(report, geff, 7, 3);
  WriteLn(report);
  Write(report, kRule);
  WriteLn(report);
}

}  // namespace zeeman
