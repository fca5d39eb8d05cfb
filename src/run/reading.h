// The reading loop shared by both passes, and the cutting of a line into its
// two level designations.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/textfile.h"

namespace zeeman {

// Shortest line that is processed.
inline constexpr std::size_t kMinLine = 20;

// Reads the next line.  True when it is to be processed: the input is not at
// its end after it and it has at least 20 characters.  Also notices the break
// key of `console` between two lines.
bool NextTransition(Console& console, TextFile& input, TextLine& line);

// Characters 1 to 10 of the line.
std::string_view LowerDesignation(const TextLine& line);
// Characters 13 to 22 of the line, as far as it reaches.
std::string_view UpperDesignation(const TextLine& line);

}  // namespace zeeman
