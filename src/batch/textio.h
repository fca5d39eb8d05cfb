// Opening the report pass's text files with a readable failure, the end of
// the program at a file error, fatal messages, the key wait.
#pragma once

#include <string_view>

#include "terminal/console.h"
#include "base/error.h"
#include "files/reader.h"
#include "files/writer.h"

namespace zeeman {

// Opens `name` for reading, or creates it for writing.  Returns only on
// success; otherwise shows "ОШИБКА <errno> ПРИ ОТКРЫТИИ|СОЗДАНИИ ФАЙЛА
// <name>" as a fatal message on `console`, explained by OpenFailureLine
// (batch/warnings.h) on standard error.  For writing, a `name` that is the
// open file of `apart_from` itself (a link to it) fails with 16 (EBUSY),
// and neither file is changed.
void OpenTextFile(Console& console, Reader& file, const char* name);
void OpenTextFile(Console& console, Writer& file, const char* name,
                  const Reader* apart_from = nullptr);

// Ends the program after an input/output error on a file that was open
// (a read, write or close): runs the hooks, writes ErrorLine(e), "zeeman:
// <name>: <op>: <system error text>" and a line end, to standard error, and
// exits with e.errnum.
[[noreturn]] void EndOnFileError(const Error& e);

// EndOnFileError when `e` is an error; nothing otherwise.
inline void EndIfFileError(const Error& e) {
  if (!e.ok()) EndOnFileError(e);
}

// Shows `message` (code page 866, at most 255 characters) bright white on red
// with a line end, restores the colours, writes `explanation` (English
// lines, each with its line feed; none when empty) to standard error, waits
// for a key and ends the program with exit code 1.
[[noreturn]] void FatalMessage(Console& console, std::string_view message,
                               std::string_view explanation = {});

// Waits for one key and discards the keys waiting after it.
void WaitKey(Console& console);

}  // namespace zeeman
