// The report's text: every line the report pass writes for a transition.
//
// One place for the report's wording, separators and number forms.  The
// lines of one transition after its echo are made from its computed record
// (core/transition.h): the separator, the two level lines, then the
// pattern block, the effective g and the rule, or the line that the Runge
// fraction cannot be computed.  Texts are code page 866; every line ends
// with CR LF.
#pragma once

#include <string_view>

#include "core/pattern.h"
#include "core/transition.h"
#include "files/writer.h"

namespace zeeman {

// The echo that opens a transition's block: its line as read (the first
// kMaxLine characters) and CR LF.
void WriteEcho(Writer& out, std::string_view line);

// One transition's block: the echo, the lines `write_lines(out)` writes
// (the lines after the echo), and the empty line that ends the block.  The
// report pass and the text of --line both frame their blocks with it.
template <typename WriteLines>
void WriteBlock(Writer& out, std::string_view line, WriteLines&& write_lines) {
  WriteEcho(out, line);
  write_lines(out);
  WriteLn(out);
}

// The report's lines after the echo (separator, level lines, pattern
// section) of a transition computed here, in code page 866 with CR LF.
void WriteReportLines(Writer& report, const Transition& t);

// The transition's lines after the echo.
void WriteTransitionText(Writer& out, const Transition& t,
                         const TransitionRecord& r);

// Pieces of a transition's lines made before; an empty one is written in
// full.  `lower` and `upper` are the level lines (as WriteLevelLine),
// `intensities` the intensity section (as WriteIntensities).
struct MadeText {
  std::string_view lower, upper, intensities;
};

// The same with the pieces of `made`.
void WriteTransitionText(Writer& out, const Transition& t, const TransitionRecord& r,
                         const MadeText& made);

// The line of the lower or the upper level: its J, L, S and factor (or the
// words that the factor cannot be computed).
void WriteLevelLine(Writer& out, bool upper, Real J, Real L, Real S, const LevelFactor& f);

// The eight lines of the pattern block (separator, counts, Runge fraction,
// relative intensities).
void WriteIRunge(Writer& out, const TIRunge& pattern);

// The last three of them: the head line and the fraction of the relative
// intensities.
void WriteIntensities(Writer& out, const TIRunge& pattern);

// The line that ends the report at a designation that does not parse (after
// its echo, without an empty line).
void WriteFormatError(Writer& out);

// What cannot be computed for a transition.
enum class Failure { kFormat, kLowerFactor, kUpperFactor, kRunge };

// The words for it, as the report writes them (after "- " for kFormat and
// a blank for a factor) and the display's fatal line quotes them: "ОШИБКА
// В ФОРМАТЕ ЗАПИСИ АТОМНЫХ УРОВНЕЙ", "GL НЕЛЬЗЯ ПОСЧИТАТЬ!", "GU НЕЛЬЗЯ
// ПОСЧИТАТЬ!", "НЕЛЬЗЯ ПОСЧИТАТЬ ДРОБЬ РУНГЕ!" (code page 866).
std::string_view FailureText(Failure failure);

}  // namespace zeeman
