// The lines of a line mask read back as a list (sources/lists.h, kMask).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sources/lists.h"

namespace zeeman {

// A mask's first line: the number of lines, digits alone (trimmed).
bool IsMaskCount(std::string_view trimmed);

// A mask's line (trimmed): five or six numbers, the sixth 0 or 1.
bool IsMaskLine(std::string_view trimmed);

// The element and charge of a mask's element code (26.01: Fe, charge 1);
// none where the code names no element, has more than two places, or a
// charge above Z.
std::optional<ElementCode> ElementOfMaskCode(double code);

// The record of a mask's line into `r` (started by the parser); the reason
// where it does not read.
std::string ReadMaskLine(std::string_view line, ListRecord& r);

}  // namespace zeeman
