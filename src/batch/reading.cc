#include "batch/reading.h"

#include <algorithm>
#include <cstring>

#include "terminal/console.h"

namespace zeeman {

namespace {

// The LFs kept in `line`, the `number`th line, which starts after `before`
// LFs in the lines ahead of it.
LineFeeds LineFeedsOf(const TextLine& line, long number, long before) {
  const std::string_view text = line.view();
  LineFeeds f;
  f.line = number;
  f.count = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
  f.first = number + before;
  // An LF at the very end of the file ends the line an editor shows last.
  const bool final_lf = !line.ended_by_cr && !text.empty() && text.back() == '\n';
  f.last = f.first + f.count - (final_lf ? 1 : 0);
  return f;
}

// Notes the LFs inside the `number`th line: the first line with text after
// an LF, and those of the line read last.  Off the path of ordinary lines.
[[gnu::noinline, gnu::cold]] void NoteLineFeeds(const TextLine& line, long number,
                                                Reading& reading) {
  const std::string_view text = line.view();
  const LineFeeds f = LineFeedsOf(line, number, reading.line_feeds);
  reading.line_feeds += f.count;
  reading.last = f;
  if (reading.mixed.line != 0) return;
  const std::string_view after = text.substr(text.find('\n'));
  if (after.find_first_not_of(" \t\n") != after.npos) reading.mixed = f;
}

// Where the Ctrl-Z at the reader's position stands, after `line`.
CtrlZ CtrlZAfter(const TextLine& line, long number) {
  CtrlZ z;
  if (line.ended_by_cr) {
    z.line = number + 1;
    z.column = 1;
  } else {
    z.line = number;
    z.column = line.len < kMaxLine ? static_cast<long>(line.len) + 1 : 0;
  }
  return z;
}

// Why a line after which the input is at its end stops the loop.
StopReason StopAtEnd(Reader& input, const TextLine& line, Reading& reading) {
  const bool lf = reading.last.line == reading.line;
  if (input.AtCtrlZ()) reading.ctrl_z = CtrlZAfter(line, reading.line);
  if (reading.line == 1 && !line.ended_by_cr && lf) return StopReason::kLfOnly;
  if (line.len < kMinLine) return StopReason::kEnd;
  if (lf && !line.ended_by_cr && reading.ctrl_z.line == 0) return StopReason::kLastLineLf;
  return StopReason::kLastLine;
}

// The reader's kept failure.  Out of the loop's way: the reading functions
// build no Error themselves.
[[gnu::noinline, gnu::cold]] Error ReadFailed(Reader& input) { return input.TakeError(); }

}  // namespace

Result<bool> NextTransition(Console& console, Reader& input, TextLine& line,
                            Reading& reading) {
  console.CheckBreak();
  (void)input.ReadCrLine(line);  // a failure shows at the end test
  ++reading.line;
  if (std::memchr(line.text, '\n', line.len) != nullptr) NoteLineFeeds(line, reading.line, reading);
  // The end test, which follows every read of a line: a read that failed
  // there or in the line before leaves the reader at its end with the
  // failure kept, and it comes back here, before anything is done for that
  // line.
  if (input.AtEof()) {
    if (input.failed()) return ReadFailed(input);
    reading.stop = StopAtEnd(input, line, reading);
    return false;
  }
  if (line.len < kMinLine) {
    reading.stop = StopReason::kShortLine;
    return false;
  }
  return true;
}

namespace {

// Reads to the end of the text, counting the lines that hold text; a line
// read at the end test's failure is not counted.  With `number`, the lines
// are counted from it on, and the Ctrl-Z at which the text ends is noted in
// `z`.
long CountTextLines(Console& console, Reader& input, long number, CtrlZ* z) {
  TextLine line;
  long count = 0;
  while (!input.AtEof()) {
    console.CheckBreak();
    (void)input.ReadCrLine(line);
    ++number;
    if (input.failed()) break;
    if (HoldsText(line)) ++count;
  }
  if (z != nullptr && !input.failed() && input.AtCtrlZ()) *z = CtrlZAfter(line, number);
  return count;
}

}  // namespace

Error CountUnread(Console& console, Reader& input, Reading& reading) {
  if (reading.stop == StopReason::kShortLine) {
    reading.unread = CountTextLines(console, input, reading.line, &reading.ctrl_z);
    if (input.failed()) return ReadFailed(input);
    if (reading.unread == 0) reading.stop = StopReason::kEnd;
  }
  if (reading.stop == StopReason::kFormatError || reading.ctrl_z.line == 0) return {};
  // Past the Ctrl-Z the rules read nothing: no line there ends the program.
  long after = 0;
  while (input.PassCtrlZ()) after += CountTextLines(console, input, 0, nullptr);
  (void)input.TakeError();
  reading.ctrl_z.lines_after = after;
  return {};
}

bool HoldsText(const TextLine& line) {
  return std::any_of(line.text, line.text + line.len,
                     [](char c) { return c != ' ' && c != '\t' && c != '\n' && c != '\0'; });
}

}  // namespace zeeman
