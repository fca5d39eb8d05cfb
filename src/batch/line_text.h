// The text of one --line transition without an export format: the report's
// block of lines for it, then its pattern as the text frame of an output
// that is not a screen; and the sink of the --line texts that writes it.
#pragma once

#include <string>
#include <string_view>

#include "batch/annotate.h"
#include "core/report_runge.h"
#include "files/writer.h"
#include "line/line.h"
#include "sinks/sink.h"

namespace zeeman {

// The block (the line's text as its first line, the report's lines of its
// levels' quantum numbers, an empty line) in the character set `codeset`,
// followed, when the display pass could draw the pattern, by its frame with
// the caption before it (the levels' terms) and the tick numbers under the
// axis, as the display pass writes a frame that does not go to a screen
// (`number` of `count`: the --line's place).  Lines end with LF (a
// terminal or a pipe gets it, not the report).
std::string LineText(const Line& line, const char* codeset, int number = 1, int count = 1);

// The --line texts without an export format: each line's LineText written
// to `out` and flushed, then, for a line without a pattern, "zeeman: --line
// N: reason" on standard error.  `count` is the number of texts; the
// character set is the environment's locale's (UseEnvironmentLocale).
class LineTextSink : public LineSink {
 public:
  LineTextSink(Writer& out, int count);
  Error Put(const Line& line) override;

 private:
  Writer& out_;
  int count_;
  const char* codeset_;
};

// The frame of `pattern` as PlotPattern draws it on an 80 x 24-cell screen
// (braille in a UTF-8 locale), as text; with the notes of `caption` (no
// key hint: nothing waits for a key) when it is given.
std::string FrameText(const TRunge& pattern, const PatternCaption* caption = nullptr);

}  // namespace zeeman
