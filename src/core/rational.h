// Exact rational numbers for the exported quantities.
//
// A Rat is always in lowest terms with a positive denominator.  The members
// are 64-bit; every operation works in 128 bits and reports through its
// result whether the reduced result fits (false leaves `out` untouched).  The
// values of any level a designation can express stay far inside that range,
// so a false result marks input beyond the program's domain, not a rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeeman {

struct Rat {
  std::int64_t num = 0;
  std::int64_t den = 1;
};

inline bool operator==(Rat a, Rat b) { return a.num == b.num && a.den == b.den; }

// num/den reduced, with the sign on the numerator.  False for den = 0 or a
// result outside 64 bits.
bool MakeRat(__int128 num, __int128 den, Rat& out);

// The whole number n, and n/2 (the quantum numbers come as halves).
Rat RatInt(std::int64_t n);
bool RatHalves(std::int64_t twice, Rat& out);

bool RatAdd(Rat a, Rat b, Rat& out);
bool RatSub(Rat a, Rat b, Rat& out);
bool RatMul(Rat a, Rat b, Rat& out);
// False also for b = 0.
bool RatDiv(Rat a, Rat b, Rat& out);

int RatSign(Rat a);
// a < b.
bool RatLess(Rat a, Rat b);

// The double nearest to the value (ties to even), exact for every Rat.
double RatToDouble(Rat a);

// "4/3", "-1/2", "2": lowest terms, whole numbers without "/1".
std::string RatText(Rat a);

}  // namespace zeeman
