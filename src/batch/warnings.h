// The English lines on standard error: the warnings of the report pass
// (what of the input was not processed, and why) and the line that follows
// each fatal message, saying in plain words what went wrong and what to do.
// All pure: they return the text, "zeeman: ..." and a line feed per line.
#pragma once

#include <string>
#include <string_view>

#include "batch/reading.h"
#include "batch/report_text.h"

namespace zeeman {

// The warnings for how the report pass's reading loop went, one line each
// ("zeeman: <input name>: warning: ..."), or "" when there is nothing to
// say: LFs inside a line with text after them (the file mixes line ends),
// then the stop (nothing for StopReason::kEnd), then text after the Ctrl-Z
// that ended the text.  A stop that names the cause itself (kLastLineLf of
// the same line, kLastLine at a Ctrl-Z, kLfOnly) takes the place of the
// other two.
std::string ReadingWarning(std::string_view input_name, const Reading& reading);

// The warning of an export whose text ended at a Ctrl-Z in line `line` with
// text after it (Reader::TextAfterCtrlZLine); "" for a line of 0.
std::string ExportCtrlZWarning(std::string_view input_name, long line);

// The line after the fatal message of an open that failed with `errnum`:
// `name` opened for reading (the input) or created for writing (the
// report; EBUSY there: it is the open input `input_name` itself).
std::string OpenFailureLine(std::string_view name, bool reading, int errnum,
                            std::string_view input_name = {});

// The line after the fatal message of the display pass at line `number` of
// `input_name`, read as `line`: why its pattern cannot be shown.
std::string DisplayFailureLine(std::string_view input_name, long number, const TextLine& line,
                               Failure failure);

}  // namespace zeeman
