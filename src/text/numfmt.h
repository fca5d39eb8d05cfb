// Number formats of the report and the console.
//
// Three pure functions turn a number into text.  Each writes into a caller's
// buffer of at least kNumTextMax bytes and returns the number of characters
// written; nothing is allocated and no locale is consulted.
//
// Reals are first expanded to 12 significant decimal digits by truncation of
// their exact binary value, then rounded half up at the last digit shown,
// using at most 11 significant digits (later positions show 0).  The sign is
// taken from the value before rounding: a value is negative when v < 0, so
// -0.04 as 4:1 is "-0.0" while -0.0 prints as 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeeman {

// Longest text any of the formats can produce (fixed form of the largest
// double with its sign, point and kMaxDecimals decimals, or kNumTextMax
// blanks of padding).
inline constexpr std::size_t kNumTextMax = 400;

// Largest number of decimals of the fixed form; more are taken as this many.
inline constexpr int kMaxDecimals = 64;

// Longest integer text (the smallest 64-bit integer with its sign).  With a
// width up to this, FormatInt writes no byte beyond out + kIntTextMax, so
// such a buffer suffices.
inline constexpr std::size_t kIntTextMax = 20;

// Decimal digits of `v` ("0" for zero), a minus sign directly before a
// negative number, right-aligned with blanks in `width`; never cut.  A width
// above kNumTextMax is taken as kNumTextMax.
std::size_t FormatInt(char* out, std::int64_t v, int width);

// FormatInt(out, v, 5) followed by a comma: one entry of the report's rows.
// Values 0 ... 9999999, nearly all entries, take a short path that builds
// the (at most eight) characters in a register, those below 100000 from a
// table of four-digit texts, and stores eight bytes at once (those after
// the comma are left undefined); the others go through FormatInt.  Writes
// no byte beyond out + kIntTextMax + 1.  Returns the characters written,
// comma included.
std::size_t FormatInt5Comma(char* out, std::int64_t v);

// Fixed form width:decimals: "-" for a negative value, the integer digits
// ("0" below 1), then if decimals > 0 a point and exactly `decimals` digits;
// right-aligned in `width`, never cut.  0.5 as 4:1 is " 0.5"; 7/6 as 7:3 is
// "  1.167"; -0.04 as 4:1 is "-0.0".  Width is limited to kNumTextMax and
// decimals to 0..kMaxDecimals.  A NaN or an infinity is written as "NAN",
// "INF" or "-INF", right-aligned in `width`.
std::size_t FormatFixed(char* out, double v, int width, int decimals);

// Scientific form of 17 characters: a blank or "-", one digit, a point, ten
// digits, "E", the exponent's sign and two exponent digits (more only when
// the exponent needs them).  10 is " 1.0000000000E+01".  A NaN or an
// infinity is written as in FormatFixed, right-aligned in 17.
std::size_t FormatSci(char* out, double v);

// The 12-digit expansion behind the real formats, open to the tests so that
// the fast paths can be checked against the exact ones.
namespace numfmt_internal {

// A positive magnitude m truncated to 12 significant digits:
// m = (digits + f) * 10^(exp - 11) with 0 <= f < 1 and 1e11 <= digits < 1e12.
struct Expansion {
  std::uint64_t digits = 0;
  int exp = 0;
};

// Exact integer arithmetic for normal magnitudes between 2^-20 and 2^50;
// false (and `out` untouched) outside that range.
bool ExpandFast(double mag, Expansion& out);

// Exact for every positive finite magnitude, through the C library's
// exact decimal expansion; slow.
Expansion ExpandExact(double mag);

// FormatFixed of a finite `v` by the rules above from `x`, the 12-digit
// expansion of |v| (not used when v is 0).  With x = ExpandExact(|v|) this
// is the reference for FormatFixed's short path, which rounds magnitudes
// below 2^20 at up to 4 decimals by integer arithmetic on the binary value.
std::size_t FormatFixedFrom(char* out, double v, int width, int decimals,
                            Expansion x);

}  // namespace numfmt_internal
}  // namespace zeeman
