// The pattern block of the report and the effective g of the sigma lines.
#include "pattern/block.h"

#include <string_view>

#include "platform/cp866.h"
#include "platform/numfmt.h"

namespace zeeman {

namespace {

constexpr std::string_view kSeparator = "=======================================";
const Cp866Text kRungeHead(" ДРОБЬ РУНГЕ : ");
const Cp866Text kIntenHead(" ОТНОСИТЕЛЬНЫЕ ИНТЕНСИВНОСТИ :");

// The entries a record holds, kept inside the arrays whatever its counts.
struct Range {
  int npi, ncomp;
};

Range EntriesOf(const TIRunge& p) {
  int ncomp = p.NCOMP < 0 ? 0 : (p.NCOMP > kMaxEntries ? kMaxEntries : p.NCOMP);
  int npi = p.NPI < 0 ? 0 : (p.NPI > ncomp ? ncomp : p.NPI);
  return {npi, ncomp};
}

// The numbers are formatted straight into the report's buffer.
void WriteInt(TextFile& report, std::int64_t v, int width) {
  char* buf = Reserve(report, kNumTextMax);
  Commit(report, FormatInt(buf, v, width));
}

// Numerators [from, to) of `num`, each in width 5 and followed by a comma.
void WriteNumerators(TextFile& report, const std::int64_t* num, int from,
                     int to) {
  for (int i = from; i < to; ++i) {
    char* buf = Reserve(report, kNumTextMax + 1);
    const std::size_t n = FormatInt(buf, num[i], 5);
    buf[n] = ',';
    Commit(report, n + 1);
  }
}

// "(" pi numerators "  )", then " " sigma numerators " /" denominator.
void WriteFraction(TextFile& report, const std::int64_t* num, std::int64_t den,
                   Range r) {
  Write(report, "(");
  WriteNumerators(report, num, 0, r.npi);
  Write(report, "  )");
  WriteLn(report);
  Write(report, " ");
  WriteNumerators(report, num, r.npi, r.ncomp);
  Write(report, " /");
  WriteInt(report, den, 6);
  WriteLn(report);
}

}  // namespace

void WriteIRunge(TextFile& report, const TIRunge& pattern) {
  const Range r = EntriesOf(pattern);
  Write(report, kSeparator);
  WriteLn(report);
  Write(report, "NCOMP=");
  WriteInt(report, pattern.NCOMP, 3);
  Write(report, " NPI=");
  WriteInt(report, pattern.NPI, 2);
  WriteLn(report);
  Write(report, kRungeHead);
  WriteLn(report);
  WriteFraction(report, pattern.Shift, pattern.ShiftDen, r);
  Write(report, kIntenHead);
  WriteLn(report);
  WriteFraction(report, pattern.Inten, pattern.IntenDen, r);
}

void CalcGEff(const TIRunge& pattern, Real& G) {
  G = 0;
  // SetIRUNGE never leaves a denominator at 0; a record that has one has no
  // effective g to give, and stays at 0.
  if (pattern.ShiftDen == 0 || pattern.IntenDen == 0) return;
  const Range r = EntriesOf(pattern);
  const Real shift_den = static_cast<Real>(pattern.ShiftDen);
  const Real inten_den = static_cast<Real>(pattern.IntenDen);
  for (int i = r.npi; i < r.ncomp; ++i) {
    const Real q = static_cast<Real>(pattern.Inten[i]) / inten_den;
    const Real p = static_cast<Real>(pattern.Shift[i]) / shift_den;
    G = p * q + G;
  }
  G = G * 4.0;
}

}  // namespace zeeman
