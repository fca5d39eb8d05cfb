// The text of one --line transition without an export format: the report's
// block of lines for it, then its pattern as the text frame of an output
// that is not a screen.
#pragma once

#include <string>
#include <string_view>

#include "batch/annotate.h"
#include "core/report_runge.h"

namespace zeeman {

// The block (the --line text as its first line, the report's lines, an
// empty line) in the character set `codeset`, followed, when the display
// pass could draw the pattern, by its frame with the caption before it and
// the tick numbers under the axis, as the display pass writes a frame that
// does not go to a screen (`number` of `count`: the --line's place).  Lines
// end with LF (a terminal or a pipe gets it, not the report).
std::string LineText(std::string_view text, const Transition& t, const char* codeset,
                     int number = 1, int count = 1);

// The frame of `pattern` as PlotPattern draws it on an 80 x 24-cell screen
// (braille in a UTF-8 locale), as text; with the notes of `caption` (no
// key hint: nothing waits for a key) when it is given.
std::string FrameText(const TRunge& pattern, const PatternCaption* caption = nullptr);

}  // namespace zeeman
