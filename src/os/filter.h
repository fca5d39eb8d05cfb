// Runs another program as a filter: `input` on its standard input, its
// standard output returned whole.  Both are held in anonymous memory files
// (memfd), so neither side waits on a pipe the other has not drained, and
// nothing is written to the file system.
//
// Contract:
//  - argv[0] is looked up in PATH; argv ends with a null pointer;
//  - the result is the program's standard output where it exits with 0;
//    an Error otherwise: the program not found ("<what> is not installed"),
//    killed by a signal, or exited with a code (its first line on standard
//    error as the reason);
//  - the caller's descriptors and signal dispositions are not changed; the
//    child is waited for before the call returns.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace zeeman {

// `what` names the program for the "not installed" reason (its package).
Result<std::string> RunFilter(const char* const argv[], std::string_view input,
                              std::string_view what);

}  // namespace zeeman
