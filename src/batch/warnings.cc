/*
 * Puts the outcome of reading an input, and the reasons for a fatal stop, into English lines.
 * MixedText, StopText and CtrlZText each return an empty string when they have nothing to say, and
 * Warning turns that into no line, so ReadingWarning can simply join the three. Their conditions
 * depend on one another, since a cause is to be told once: a change to the text of one stop may
 * need a change in the other two. DisplayFailureLine parses the levels of the line again and tests
 * their numbers to name the rule they break.
 */
#include "batch/warnings.h"

#include <cerrno>
#include <cmath>

#include "base/error.h"
#include "core/lande.h"
#include "core/level.h"
#include "core/shape.h"

namespace zeeman {

namespace {

// The singular is for 1 alone, so 0 takes the plural: "0 lines with text".
std::string Count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Convert(std::string_view name) {
  // The pattern takes a whole run of carriage returns at the line's end and puts one in its place,
  // so in a file of mixed line ends the lines that have one already do not get a second.
  return "convert the file with sed -i 's/\\r*$/\\r/' " + std::string(name);
}

// "line 3", with the lines an editor shows there when they differ.
std::string LineAndEditorLines(const LineFeeds& f) {
  std::string text = "line " + std::to_string(f.line);
  if (f.first == f.line && f.last == f.line) return text;
  if (f.first == f.last) return text + " (line " + std::to_string(f.first) + " in an editor)";
  return text + " (lines " + std::to_string(f.first) + " to " + std::to_string(f.last) +
         " in an editor)";
}

// "the Ctrl-Z at the start of line 4", "the Ctrl-Z in column 12 of line 3".
std::string CtrlZPlace(const CtrlZ& z) {
  const std::string line = "line " + std::to_string(z.line);
  if (z.column == 1) return "the Ctrl-Z at the start of " + line;
  // A column of 0 names no place within the line, so the line is given alone.
  if (z.column == 0) return "the Ctrl-Z in " + line;
  return "the Ctrl-Z in column " + std::to_string(z.column) + " of " + line;
}

std::string AfterCtrlZ(const CtrlZ& z) {
  return Count(z.lines_after, "line with text", "lines with text");
}

// The last line, not processed because a Ctrl-Z after it ended the text.
std::string CtrlZStopText(const Reading& r) {
  std::string text = "line " + std::to_string(r.line) +
                     " was not processed because the text ends at " + CtrlZPlace(r.ctrl_z) +
                     ", so no line follows it";
  // With text behind the Ctrl-Z something was lost, so the advice is to remove it. With none, an
  // empty line before it is enough to have the last line processed.
  if (r.ctrl_z.lines_after > 0) {
    return text + ", and what follows the Ctrl-Z was not read (" + AfterCtrlZ(r.ctrl_z) +
           "); remove the Ctrl-Z and make sure the file ends with an empty line";
  }
  return text + "; put an empty line before the Ctrl-Z";
}

// The text after "warning: " for the stop, "" for none.
std::string StopText(std::string_view name, const Reading& r) {
  const std::string line = "line " + std::to_string(r.line);
  switch (r.stop) {
    case StopReason::kEnd:
      return "";
    case StopReason::kLfOnly:
      // This command simply adds a carriage return to each line, which fits a file that has none;
      // the mixed case needs the one in Convert.
      return "the lines end with a line feed alone, without a carriage return, "
             "so the file was read as one single line and nothing was processed; "
             "convert it with sed -i 's/$/\\r/' " +
             std::string(name) + " and make sure it ends with an empty line";
    case StopReason::kLastLine:
      // The general advice, an empty line after the last one, would not help here: the line would
      // come after the Ctrl-Z and stay unread.
      if (r.ctrl_z.line != 0) return CtrlZStopText(r);
      return line + " was not processed because no line follows it; "
                    "add an empty line after it";
    case StopReason::kLastLineLf:
      return LineAndEditorLines(r.last) + " was not processed: it holds " +
             Count(r.last.count, "line feed", "line feeds") +
             " but no carriage return, and only a carriage return ends a line, so no line "
             "follows it; the file mixes line ends (lines added with echo >> end with a "
             "line feed alone), so an empty line added the same way does not help: " +
             Convert(name) + " and make sure it ends with an empty line";
    case StopReason::kShortLine:
      return "reading stopped at " + line +
             ", which has fewer than 20 characters; " +
             Count(r.unread, "line with text after it was", "lines with text after it were") +
             " not read";
    case StopReason::kFormatError:
      return "the report ends at " + line +
             ": its level designations (columns 1-10 and 13-22) are not in the "
             "expected format; no later line was read and nothing is displayed";
  }
  // Each case above returns, so this serves just a value that is not listed.
  return "";
}

// Text after an LF in a line, unless the stop says it of the same line.
std::string MixedText(std::string_view name, const Reading& r) {
  if (r.mixed.line == 0) return "";
  if (r.stop == StopReason::kLastLineLf && r.last.line == r.mixed.line) return "";
  // That stop already says that the whole file was read as one line.
  if (r.stop == StopReason::kLfOnly) return "";
  return LineAndEditorLines(r.mixed) + " holds " +
         Count(r.mixed.count, "line feed", "line feeds") + " without a carriage return before " +
         (r.mixed.count == 1 ? "it" : "them") + ": the file mixes line ends, so these lines "
         "were read as one line, of which only columns 1-22 hold a transition; " +
         Convert(name);
}

// Text after the Ctrl-Z that ended the text, unless the stop says it.
std::string CtrlZText(const Reading& r) {
  // For these two stops StopText has covered it: kLastLine goes through CtrlZStopText, which
  // counts the lines after the Ctrl-Z, and the format error says that no later line was read.
  if (r.ctrl_z.line == 0 || r.ctrl_z.lines_after <= 0 || r.stop == StopReason::kLastLine ||
      r.stop == StopReason::kFormatError) {
    return "";
  }
  return "the text ends at " + CtrlZPlace(r.ctrl_z) + ", so what follows it was not read (" +
         AfterCtrlZ(r.ctrl_z) + "); remove the Ctrl-Z to have it read";
}

std::string Warning(std::string_view name, const std::string& text) {
  // Keeps an empty text from becoming a line with a bare "warning: ".
  if (text.empty()) return "";
  return ErrorLine(ParseError("warning: " + text, name));
}

}  // namespace

std::string ReadingWarning(std::string_view input_name, const Reading& reading) {
  return Warning(input_name, MixedText(input_name, reading)) +
         Warning(input_name, StopText(input_name, reading)) +
         Warning(input_name, CtrlZText(reading));
}

std::string ExportCtrlZWarning(std::string_view input_name, long line) {
  if (line <= 0) return "";
  return Warning(input_name, "the text ends at the Ctrl-Z in line " + std::to_string(line) +
                                 ", so what follows it was not read; remove the Ctrl-Z to "
                                 "have it read");
}

std::string OpenFailureLine(std::string_view name, bool reading, int errnum,
                            std::string_view input_name) {
  const std::string file(name);
  std::string text;
  // EBUSY gets the text about the input file only when the caller named an input; otherwise it is
  // told in the system's words like other errors.
  if (reading) {
    text = SystemText(errnum) + " (zeeman reads " + file +
           " in the current directory; see zeeman --help)";
  } else if (errnum == EBUSY && !input_name.empty()) {
    text = "this is the input file " + std::string(input_name) +
           " itself (a link to it), and the report would overwrite its own input, so "
           "nothing was written; remove " + file + " and run zeeman again";
  } else {
    // These errors mean that writing was refused, so just they add the hint about the directory. A
    // full disk, for one, goes without it.
    const bool denied = errnum == EACCES || errnum == EPERM || errnum == EROFS;
    text = SystemText(errnum) + " (zeeman writes its report " + file +
           " into the current directory" + (denied ? ", which must be writable" : "") +
           "; see zeeman --help)";
  }
  return ErrorLine(ParseError(text, name));
}

namespace {

// A whole or half-whole number as the report writes J: "3/2", "2", "-1/2".
std::string Momentum(Real x) {
  // Doubling makes half-whole numbers whole: 1.5 becomes 3, which is odd, and gives "3/2"; 2
  // becomes 4 and gives "2". For -0.5 the remainder of -1 is -1, not 0, so the test holds for
  // negative numbers too and gives "-1/2".
  const long twice = std::lround(2 * x);
  if (twice % 2 == 0) return std::to_string(twice / 2);
  return std::to_string(twice) + "/2";
}

// Why J, L, S form no level, as CheckJLS decides it.
std::string NoLevel(Real J, Real L, Real S) {
  const std::string jls =
      "J = " + Momentum(J) + ", L = " + Momentum(L) + ", S = " + Momentum(S);
  if (J < 0 || L < 0 || S < 0) return jls + ": a quantum number is negative";
  // J - S must be whole. J = 3/2 with S = 1 leaves 1/2, doubled 1, which is odd. IsHalfWhole comes
  // first because rounding would hide a difference that is no multiple of 1/2.
  if (!IsHalfWhole(J - S) || std::lround(2 * (J - S)) % 2 != 0) {
    return jls + ": J and S are not both whole or both half-whole";
  }
  // Once the two tests above have passed, the range is the cause left. J = 5/2, L = 1, S = 1/2
  // gets here, and the text gives the limits 1/2 and 3/2.
  return jls + ": J must lie from |L - S| = " + Momentum(std::fabs(L - S)) + " to L + S = " +
         Momentum(L + S);
}

std::string FactorText(Real J, Real L, Real S) {
  const Result<TFrac> f = LandeFrac(J, L, S);
  if (!f.ok()) return "?";
  return std::to_string(f->Num) + "/" + std::to_string(f->Den);
}

// Why SetRUNGE finds no pattern for levels whose factors exist.
std::string NoPattern(Real JL, Real LL, Real SL, Real JU, Real LU, Real SU) {
  // A factor that cannot be computed counts as 0, which lies within the range named below, so the
  // tests on J still get their turn.
  const Real GL = LandeG(JL, LL, SL).value_or(0);
  const Real GU = LandeG(JU, LU, SU).value_or(0);
  const std::string js = " (JL = " + Momentum(JL) + ", JU = " + Momentum(JU) + ")";
  // The order matters: the first test that fails gives the reason, and the later ones rely on the
  // earlier ones having passed.
  if (!FactorsInRange(GL, GU)) {
    return "a Lande factor lies outside -2 to 5 (GL = " + FactorText(JL, LL, SL) +
           ", GU = " + FactorText(JU, LU, SU) + ")";
  }
  const Real diff = JU - JL;
  if (diff != std::round(diff)) return "one J is whole and the other half-whole" + js;
  if (std::fabs(diff) > 1) return "J changes by more than 1" + js;
  // The difference is whole and at most 1 here, so for J values that are not negative a sum below
  // 1 leaves just 0 and 0; 1/2 with 1/2 and 0 with 1 both reach 1.
  if (JL + JU < 1) return "J = 0 to J = 0 has no line";
  return "the pattern has more components than the display holds" + js;
}

}  // namespace

std::string DisplayFailureLine(std::string_view input_name, long number, const TextLine& line,
                               Failure failure) {
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
  const bool lower = ParseLevel(LowerDesignation(line.view()), JL, LL, SL);
  // The upper level is parsed only after the lower one succeeded, so a true `upper` means that all
  // six numbers are set. The kRunge case relies on this; where a level did not parse, "?" stands
  // for the reason.
  const bool upper = lower && ParseLevel(UpperDesignation(line.view()), JU, LU, SU);
  std::string why;
  switch (failure) {
    case Failure::kFormat:
      why = "its level designations (columns 1-10 and 13-22) are not in the expected "
            "format (did the file change after the report was written?)";
      break;
    case Failure::kLowerFactor:
      why = "the lower level (columns 1-10) cannot exist in LS coupling, so it has no "
            "Lande factor: " + (lower ? NoLevel(JL, LL, SL) : std::string("?"));
      break;
    case Failure::kUpperFactor:
      why = "the upper level (columns 13-22) cannot exist in LS coupling, so it has no "
            "Lande factor: " + (upper ? NoLevel(JU, LU, SU) : std::string("?"));
      break;
    case Failure::kRunge:
      why = "the transition has no Zeeman pattern: " +
            (upper ? NoPattern(JL, LL, SL, JU, LU, SU) : std::string("?"));
      break;
  }
  return ErrorLine(ParseError(why + "; the display ends at this line (the report is complete)",
                              input_name, number));
}

}  // namespace zeeman
