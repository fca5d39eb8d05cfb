// Number formats of the report and the console.
//
// Three pure functions turn a number into text.  Each writes into a caller's
// buffer of at least kNumTextMax bytes and returns the number of characters
// written; nothing is allocated and no locale is consulted.
//
// Reals are first expanded to 12 significant decimal digits by truncation of
// their exact binary value, then rounded half up at the last digit shown,
// using at most 11 significant digits (later positions show 0).  The sign is
// taken from the value before rounding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeeman {

// Longest text any of the formats can produce (fixed form of the largest
// double with its sign, point and decimals).
inline constexpr std::size_t kNumTextMax = 400;

// Decimal digits of `v` ("0" for zero), a minus sign directly before a
// negative number, right-aligned with blanks in `width`; never cut.
std::size_t FormatInt(char* out, std::int64_t v, int width);

// Fixed form width:decimals: "-" for a negative value, the integer digits
// ("0" below 1), then if decimals > 0 a point and exactly `decimals` digits;
// right-aligned in `width`, never cut.  0.5 as 4:1 is " 0.5"; 7/6 as 7:3 is
// "  1.167"; -0.04 as 4:1 is "-0.0".
std::size_t FormatFixed(char* out, double v, int width, int decimals);

// Scientific form of 17 characters: a blank or "-", one digit, a point, ten
// digits, "E", the exponent's sign and two exponent digits (more only when
// the exponent needs them).  10 is " 1.0000000000E+01".
std::size_t FormatSci(char* out, double v);

}  // namespace zeeman
