// The warnings of the report pass on standard error: what of the input was
// not processed, and why, in plain English.
#pragma once

#include <string>
#include <string_view>

#include "run/reading.h"

namespace zeeman {

// The warning line for the stop of the report pass's reading loop,
// "zeeman: <input name>: warning: ..." and a line feed, or "" when the stop
// needs none (StopReason::kEnd).  Pure.
std::string ReadingWarning(std::string_view input_name, const Reading& reading);

}  // namespace zeeman
