// The reading loop shared by both passes, the reason it stopped, and the
// cutting of a line into its two level designations.
//
// The loop reads by the report's line rules (files/reader.h).  A read error
// comes back as its Error (op "read"), and the pass ends with it as with any
// input/output error on an open file (PassError, batch/textio.h): "zeeman:
// <name>: read: <system error>" on standard error and the errno as exit
// code.
#pragma once

#include <string_view>

#include "base/error.h"
#include "terminal/console.h"
#include "files/reader.h"

namespace zeeman {

// Shortest line that is processed.
inline constexpr std::size_t kMinLine = 20;

// Why the reading loop stopped, where a user would not expect it to.
enum class StopReason {
  kEnd,          // nothing to say: the text ended after the last processed line
  kLfOnly,       // the first line ran to the end and holds an LF: the file's
                 // lines end with LF alone, so it was read as one line
  kLastLine,     // a line of 20 or more characters ends the text: it was not
                 // processed because no line follows it (`ctrl_z` says when a
                 // Ctrl-Z after it ended the text)
  kShortLine,    // a line shorter than 20 characters with text after it
  kFormatError,  // the report pass ended at a designation that did not parse
  kLastLineLf,   // as kLastLine, but the line holds LFs and no CR ended it:
                 // lines added with LF alone to a CR LF file
};

// Line feeds inside a line (an LF not preceded by CR is part of the line).
struct LineFeeds {
  long line = 0;   // the line (by the report's count), 0 for none
  long count = 0;  // its LFs among the characters kept
  long first = 0;  // the lines an editor shows there (LF ends a line):
  long last = 0;   // `first` to `last`, counted as if every CR had its LF
};

// A Ctrl-Z at which the text ended.
struct CtrlZ {
  long line = 0;    // the line it stands in, 0 when the text did not end at one
  long column = 0;  // its column, 0 when not known (after 255 characters)
  long lines_after = -1;  // lines with text after it (CountUnread), -1 not looked at
};

// The reading loop's position and, once it has stopped, why.
struct Reading {
  long line = 0;  // number of the line read last (1 = the first)
  StopReason stop = StopReason::kEnd;
  long unread = 0;  // kShortLine, after CountUnread: lines with text after it
  // The first line read in which text follows an LF: lines that end with LF
  // alone, taken as part of the line.
  LineFeeds mixed;
  // The LFs of the line read last (kLfOnly, kLastLineLf).
  LineFeeds last;
  CtrlZ ctrl_z;
  long line_feeds = 0;  // LFs kept in the lines read so far
};

// Reads the next line.  True when it is to be processed: the input is not at
// its end after it and it has at least 20 characters.  On false `reading`
// says why (kEnd, kLfOnly, kLastLine, kLastLineLf or kShortLine; for
// kShortLine the lines after it are not looked at yet) and where a Ctrl-Z
// ended the text.  Either way it notes LFs inside the line (`mixed`,
// `last`).  The read error when the read of this line or of the one before
// failed (nothing is to be done for the line then).  Also notices the break
// key of `console` between two lines.
Result<bool> NextTransition(Console& console, Reader& input, TextLine& line,
                            Reading& reading);

// After the loop stopped, for its warnings (the report pass): at kShortLine
// reads the rest of the text and counts the lines that hold text (a
// character other than blank, tab, LF or NUL) into `reading.unread`; when there
// is none the stop becomes kEnd.  Then, unless the stop is kFormatError,
// when the text ended at a Ctrl-Z, counts the lines with text after it into
// `reading.ctrl_z.lines_after` (memory and regular files only: see
// Reader::PassCtrlZ; a read error there counts as the end).  Returns the
// read error of the rest of the text (before any Ctrl-Z).  Notices the
// break key of `console` between two lines.
Error CountUnread(Console& console, Reader& input, Reading& reading);

// True when the line holds a character other than blank, tab, LF or NUL.
bool HoldsText(const TextLine& line);

}  // namespace zeeman
