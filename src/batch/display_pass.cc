#include "batch/display_pass.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "batch/annotate.h"
#include "graph/graphics.h"
#include "batch/plot.h"
#include "core/lande.h"
#include "core/level.h"
#include "core/runge.h"
#include "files/reader.h"
#include "text/cp866.h"
#include "text/translit.h"
#include "text/visible.h"
#include "batch/note_text.h"
#include "batch/reading.h"
#include "batch/report_text.h"
#include "batch/textio.h"
#include "batch/warnings.h"

namespace zeeman {

namespace {

// How the pass meets its reader.  Frames that do not go to a terminal (the
// output is a file or a pipe) have nobody in front of them to press a key:
// the pass runs through without waiting, also at its fatal message.
struct Pass {
  Console& console;
  bool through = false;
};

// Stops the pass with the line, " - " and the words for `failure`
// (batch/report_text.h), cut to 255 characters, as its fatal message (on
// its own line, without a key wait, when the pass runs through); standard
// error gets the English line for line `number` of `input_name`
// (batch/warnings.h).
PassError LineFatal(const Pass& pass, const TextLine& line, Failure failure,
                    const char* input_name, int number) {
  Console& console = pass.console;
  char own[kMaxLine];
  const std::size_t own_len = std::min(line.len, kMaxLine);
  std::memcpy(own, line.text, own_len);
  if (console.AsciiOnly()) MaskNonAscii(own, own_len);  // the input's own bytes
  // The input's bytes are data: its control characters shown, not obeyed.
  std::string text = VisibleCp866(std::string_view(own, own_len));
  text += " - ";
  text += FailureText(failure);
  if (text.size() > kMaxLine) text.resize(kMaxLine);
  const std::string english = DisplayFailureLine(input_name, number, line, failure);
  if (!pass.through) return FatalMessage(console, text, english);
  // The colours stay as they are: the program ends next.
  console.SetTextAttr(kFatalAttr);
  console.WriteLine(text);
  WriteStderr(english);
  return FatalError();
}

// The number of the input's last line that is shown, for the caption's
// "line i of N"; 0 when the input is not a regular file (a FIFO is not read
// a third time) or cannot be opened.  The read error when a read fails.
Result<int> LastShownLine(Console& console, const char* input_name) {
  struct stat st{};
  if (stat(input_name, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  Reader input;
  if (!input.Open(input_name).ok()) return 0;
  TextLine line;
  Reading reading;
  long last = 0;
  for (;;) {
    Result<bool> next = NextTransition(console, input, line, reading);
    if (!next.ok()) return std::move(next).error();
    if (!*next) break;
    last = reading.line;
  }
  (void)input.Close();
  return static_cast<int>(last);
}

// The picture on the screen, for drawing it again when the screen changes.
struct Shown {
  const TRunge& pattern;
  const PatternCaption& caption;
  GraphicsScreen& screen;
};

void Draw(const TRunge& pattern, const PatternCaption& caption, const Surface& surface) {
  PlotPattern(pattern, surface);
  AnnotatePattern(pattern, caption, surface);
}

// The console's screen hook while `context` (a Shown) is on the screen.
void Redraw(void* context) {
  const Shown& shown = *static_cast<const Shown*>(context);
  if (RefreshGraphics(shown.screen) == GraphError::kOk) {
    Draw(shown.pattern, shown.caption, shown.screen.surface);
  }
}

// Shows the pattern of one line on `screen` until a key is pressed, or
// stops the pass at its fatal message (before graphics mode is entered for
// it); `pattern` is room for it.  A screen that cannot be entered stops it
// too (OpenGraphics has said it on the console): the program then ends as
// after a fatal message.
PassError ShowLine(const Pass& pass, GraphicsScreen& screen, TRunge& pattern,
                   const TextLine& line, const char* input_name, int number, int count) {
  Console& console = pass.console;
  Real JL = 0, LL = 0, SL = 0, JU = 0, LU = 0, SU = 0;
  if (!ParseLevel(LowerDesignation(line.view()), JL, LL, SL) ||
      !ParseLevel(UpperDesignation(line.view()), JU, LU, SU)) {
    return LineFatal(pass, line, Failure::kFormat, input_name, number);
  }
  const Result<Real> GL = LandeG(JL, LL, SL);
  if (!GL.ok()) return LineFatal(pass, line, Failure::kLowerFactor, input_name, number);
  const Result<Real> GU = LandeG(JU, LU, SU);
  if (!GU.ok()) return LineFatal(pass, line, Failure::kUpperFactor, input_name, number);
  PatternNotes notes;
  const bool shown = SetRUNGE(pattern, JL, *GL, JU, *GU, notes);
  ShowNotes(console, notes);
  if (!shown) return LineFatal(pass, line, Failure::kRunge, input_name, number);
  PatternCaption caption{LowerDesignation(line.view()), UpperDesignation(line.view()), number};
  caption.line_count = count;
  caption.GL = LandeFrac(JL, LL, SL).value_or(caption.GL);
  caption.GU = LandeFrac(JU, LU, SU).value_or(caption.GU);
  if (OpenGraphics(console, screen) != GraphError::kOk) return FatalError();
  Draw(pattern, caption, screen.surface);
  Shown picture{pattern, caption, screen};
  console.SetScreenHook(Hook{&Redraw, &picture});
  if (!pass.through) WaitKey(console);
  console.SetScreenHook(Hook{});
  CloseGraphics(console, screen);
  return {};
}

}  // namespace

PassError DisplayPass(Console& console, const char* input_name, GraphDevice* device) {
  // The screen of the whole pass: its devices keep what they chose at the
  // first pattern; graphics mode itself is entered and left per pattern.
  GraphicsScreen screen(device);
  const Pass pass{console, device == nullptr && !console.IsTerminal()};
  const Result<int> count = LastShownLine(console, input_name);
  if (!count.ok()) return FileError(count.error());
  TRunge pattern;  // one line at a time
  Reader input;
  if (PassError e = OpenTextFile(console, input, input_name); !e.ok()) return e;
  TextLine line;
  Reading reading;  // the report pass has said what stops it
  for (;;) {
    Result<bool> next = NextTransition(console, input, line, reading);
    if (!next.ok()) return FileError(std::move(next).error());
    if (!*next) break;
    PassError e = ShowLine(pass, screen, pattern, line, input_name,
                           static_cast<int>(reading.line), *count);
    if (!e.ok()) return e;
  }
  return FileError(input.Close());
}

}  // namespace zeeman
