/*
 * Formats computed transitions into a Writer. The small helpers at the top reserve room in the
 * output buffer, format in place and commit the length used; the larger functions string them
 * together into lines. WriteTransitionText decides from the flags of the record which lines follow
 * the separator, and copies ready-made pieces in place of the level lines and the intensities
 * where it is given them. WriteReportLines computes a record first and then goes the same way, so
 * its text cannot differ from that of a record computed elsewhere with the same values.
 */
#include "batch/report_text.h"

#include <string_view>

#include "text/cp866.h"
#include "text/numfmt.h"

namespace zeeman {

namespace {

constexpr std::string_view kSeparator = "=======================================";
const Cp866Text kGLFail("GL НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kGUFail("GU НЕЛЬЗЯ ПОСЧИТАТЬ!");
const Cp866Text kRungeFail("НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!");
const Cp866Text kFormatError("ОШИБКА В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ");
const Cp866Text kRule("═══════════════════════════════════════════");
const Cp866Text kRungeHead(" ДРОБЬ РУНГЕ : ");
const Cp866Text kIntenHead(" ОТНОСИТЕЛЬНЫЕ ИНТЕНСИВНОСТИ :");

// Numbers are formatted straight into the output buffer.
void WriteFixed(Writer& out, Real v, int width, int decimals) {
  // Room for the longest number is reserved first and just the length that FormatFixed returns is
  // committed, so nothing else may be written to `out` between the two calls.
  char* buf = Reserve(out, kNumTextMax);
  Commit(out, FormatFixed(buf, v, width, decimals));
}

void WriteInt(Writer& out, std::int64_t v, int width) {
  char* buf = Reserve(out, kNumTextMax);
  Commit(out, FormatInt(buf, v, width));
}

void WriteLine(Writer& out, std::string_view text) {
  Write(out, text);
  WriteLn(out);
}

// The words around one level's numbers, in the order in which WriteLevelLine lists them. The views
// point at literals and at the constants above, so they stay valid for the whole call.
struct LevelLabels {
  std::string_view j, l, s, g, fail;
};

// One level line: J, L, S and the factor as a fraction, or the words that it
// cannot be computed.
void WriteLevel(Writer& out, const LevelLabels& label, Real J, Real L, Real S,
                const LevelFactor& f) {
  Write(out, label.j);
  WriteFixed(out, J, 4, 1);
  Write(out, label.l);
  WriteFixed(out, L, 4, 1);
  Write(out, label.s);
  WriteFixed(out, S, 4, 1);
  // A level without a factor still shows its J, L and S; the failure words replace the fraction.
  // With J 3/2, L 1, S 1/2 and the factor 4/3 the lower line reads "JL= 1.5 LL= 1.0 SL= 0.5 GL=
  // 4/3".
  if (!f.ok) {
    Write(out, " ");
    WriteLine(out, label.fail);
    return;
  }
  Write(out, label.g);
  WriteInt(out, f.F.Num, 1);
  Write(out, "/");
  WriteInt(out, f.F.Den, 1);
  WriteLn(out);
}

// Numerators [from, to) of `num`, each in width 5 and followed by a comma,
// formatted into room reserved once for the row (to - from <= kMaxEntries).
static_assert(kMaxEntries * (kIntTextMax + 1) <= kTextBufSize);
void WriteNumerators(Writer& out, const std::int64_t* num, int from, int to) {
  if (from >= to) return;
  const auto count = static_cast<std::size_t>(to - from);
  // The worst case is reserved, each number at its full length and a comma; shorter numbers leave
  // a rest that is not committed.
  char* const row = Reserve(out, count * (kIntTextMax + 1));
  char* p = row;
  for (int i = from; i < to; ++i) p += FormatInt5Comma(p, num[i]);
  Commit(out, static_cast<std::size_t>(p - row));
}

// "(" pi numerators "  )", then " " sigma numerators " /" denominator.
void WriteFraction(Writer& out, const std::int64_t* num, std::int64_t den,
                   EntryRange r) {
  // With npi 1, ncomp 3, the numerators 0, 1, 2 and the denominator 3, the two lines are "(    0,
  // )" and "     1,    2, /     3". The last number of a row keeps its comma too.
  Write(out, "(");
  WriteNumerators(out, num, 0, r.npi);
  WriteLine(out, "  )");
  Write(out, " ");
  WriteNumerators(out, num, r.npi, r.ncomp);
  Write(out, " /");
  WriteInt(out, den, 6);
  WriteLn(out);
}

}  // namespace

namespace {

// The pattern block up to its intensities: separator, counts, positions.
void WritePositions(Writer& out, const TIRunge& pattern) {
  const EntryRange r = EntriesOf(pattern);
  WriteLine(out, kSeparator);
  Write(out, "NCOMP=");
  WriteInt(out, pattern.NCOMP, 3);
  Write(out, " NPI=");
  WriteInt(out, pattern.NPI, 2);
  WriteLn(out);
  WriteLine(out, kRungeHead);
  WriteFraction(out, pattern.Shift, pattern.ShiftDen, r);
}

}  // namespace

void WriteIntensities(Writer& out, const TIRunge& pattern) {
  WriteLine(out, kIntenHead);
  WriteFraction(out, pattern.Inten, pattern.IntenDen, EntriesOf(pattern));
}

// Split before the intensities so that WriteTransitionText can put a ready-made section after the
// positions.
void WriteIRunge(Writer& out, const TIRunge& pattern) {
  WritePositions(out, pattern);
  WriteIntensities(out, pattern);
}

void WriteLevelLine(Writer& out, bool upper, Real J, Real L, Real S, const LevelFactor& f) {
  if (upper) {
    WriteLevel(out, {"JU=", " LU=", " SU=", " GU= ", kGUFail}, J, L, S, f);
  } else {
    WriteLevel(out, {"JL=", " LL=", " SL=", " GL= ", kGLFail}, J, L, S, f);
  }
}

void WriteTransitionText(Writer& out, const Transition& t,
                         const TransitionRecord& r) {
  WriteTransitionText(out, t, r, MadeText{});
}

void WriteTransitionText(Writer& out, const Transition& t, const TransitionRecord& r,
                         const MadeText& made) {
  WriteLine(out, kSeparator);
  // Emptiness alone tells a missing piece from a made one. A made piece goes out unchanged, so it
  // must hold its own line end.
  if (made.lower.empty()) {
    WriteLevelLine(out, false, t.JL, t.LL, t.SL, r.lower);
  } else {
    Write(out, made.lower);
  }
  if (made.upper.empty()) {
    WriteLevelLine(out, true, t.JU, t.LU, t.SU, r.upper);
  } else {
    Write(out, made.upper);
  }
  // Tested after the level lines, so these are in the report even when the pattern fails.
  if (!r.runge) {
    WriteLine(out, kRungeFail);
    return;
  }
  // Without an exact pattern the text ends after the level lines, with no pattern block, effective
  // g or rule.
  if (!r.exact_ok) return;
  WritePositions(out, r.exact);
  if (made.intensities.empty()) {
    WriteIntensities(out, r.exact);
  } else {
    Write(out, made.intensities);
  }
  Write(out, "   G_eff =");
  WriteFixed(out, r.geff, 7, 3);
  WriteLn(out);
  WriteLine(out, kRule);
}

void WriteFormatError(Writer& out) {
  Write(out, "- ");
  WriteLine(out, kFormatError);
}

std::string_view FailureText(Failure failure) {
  switch (failure) {
    case Failure::kFormat:
      return kFormatError;
    case Failure::kLowerFactor:
      return kGLFail;
    case Failure::kUpperFactor:
      return kGUFail;
    // Leaves the switch for the return below, which thus also covers a value outside the
    // enumeration.
    case Failure::kRunge:
      break;
  }
  return kRungeFail;
}

void WriteEcho(Writer& out, std::string_view line) {
  // substr cuts the count to what is there, so a line shorter than kMaxLine goes out whole and an
  // empty one gives just the line end.
  WriteLine(out, line.substr(0, kMaxLine));
}

void WriteReportLines(Writer& report, const Transition& t) {
  TransitionRecord record;
  ComputeTransition(t, record);
  WriteTransitionText(report, t, record);
}

}  // namespace zeeman
