// Opening the report pass's text files with a readable failure, fatal
// messages, the key wait, and how a pass that cannot go on says so.
//
// Nothing here ends the program: a pass that meets a fatal message or a
// file error stops and returns it as a PassError, and the program's entry
// (cli/entry.cc) ends the program with it.
#pragma once

#include <string_view>
#include <utility>

#include "batch/report_file.h"
#include "terminal/console.h"
#include "base/error.h"
#include "files/reader.h"
#include "files/writer.h"

namespace zeeman {

// Why a pass of the program without arguments stopped before its end; the
// program is then to end at once:
//   - `fatal`: a fatal message was shown (and explained on standard error)
//     and its key waited for; the program ends with exit code 1;
//   - otherwise a `file` that is not ok: an input/output error on a file
//     that was open (a read, a write, a close), said nowhere yet; the
//     program writes ErrorLine(file), "zeeman: <name>: <op>: <system error
//     text>" and a line end, to standard error after the exit hooks and the
//     terminal's restore, and ends with file.errnum.
// The default, ok(), is a pass that ran to its end.
struct PassError {
  bool fatal = false;
  Error file;
  bool ok() const { return !fatal && file.ok(); }
};

inline PassError FatalError() { return PassError{true, {}}; }
// The error `e` on an open file; ok() when `e` is.
inline PassError FileError(Error e) { return PassError{false, std::move(e)}; }

// Opens `name` for reading, or creates it for writing.  On a failure shows
// "ОШИБКА <errno> ПРИ ОТКРЫТИИ|СОЗДАНИИ ФАЙЛА <name>" as a fatal message on
// `console`, explained by OpenFailureLine (batch/warnings.h) on standard
// error, and returns FatalError() after its key wait.  For writing, a
// `name` that is the open file of `apart_from` itself (a link to it) fails
// with 16 (EBUSY), and neither file is changed.
[[nodiscard]] PassError OpenTextFile(Console& console, Reader& file, const char* name);
[[nodiscard]] PassError OpenTextFile(Console& console, Writer& file, const char* name,
                                     const Reader* apart_from = nullptr);
// The report (batch/report_file.h: written beside it, then renamed over it),
// with the same messages; `input` is the open input it must not be.
[[nodiscard]] PassError OpenTextFile(Console& console, ReportFile& file, const char* name,
                                     const Reader& input);

// Shows `message` (code page 866, at most 255 characters) bright white on red
// with a line end, restores the colours, writes `explanation` (English
// lines, each with its line feed; none when empty) to standard error, waits
// for a key and returns FatalError().
[[nodiscard]] PassError FatalMessage(Console& console, std::string_view message,
                                     std::string_view explanation = {});

// Waits for one key and discards the keys waiting after it.
void WaitKey(Console& console);

}  // namespace zeeman
